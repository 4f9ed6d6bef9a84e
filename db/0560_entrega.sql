-- When a delivery reached its customer (the finishing dialog writes it whatever the fiscal
-- document's outcome); beside data_saida, when the driver left.
alter table venda add column if not exists data_entrega timestamp;
