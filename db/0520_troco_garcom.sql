-- The change of a sale is given up to a waiter once: a closing that is confirmed again, or a
-- delivery closing beside a table closing, cannot record it twice.
create unique index if not exists trocogarcom_venda on trocogarcom (id_empresa, id_venda);
