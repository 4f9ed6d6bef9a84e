-- What the fiscal-printer coupon records: the card transaction of each payment line paid by
-- card through the card-payment manager.
alter table encerravendaitem
  add column if not exists tef_transacao varchar(60),    -- the transaction's NSU
  add column if not exists tef_confirmacao varchar(100), -- the answer's header and id
  add column if not exists tef_rede varchar(60),         -- the card network
  add column if not exists tef_campo_11 varchar(60);     -- the manager's field 11
