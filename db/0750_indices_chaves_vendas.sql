-- The foreign keys from the sales to products and customers: without an index on the
-- referencing side, deleting (or refusing to delete) one product or customer scans every
-- sale item or sale of every company. Company first, so the reports' per-company joins on
-- product and customer use them as well.
create index if not exists vendaitem_material on vendaitem (emp_001, mat_001);
create index if not exists venda_cliente on venda (emp_001, cli_001);
