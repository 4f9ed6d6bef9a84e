-- The receipt reprint's list picks a company's sales by their creation time.
create index if not exists venda_criacao on venda (emp_001, ven_004);
