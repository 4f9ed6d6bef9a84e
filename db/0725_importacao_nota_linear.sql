-- The supplier import looks every item up by the exact code of a product or raw material;
-- without these each lookup reads the company's whole register, and an import of many new
-- products grows with the square of its items.
create index if not exists materiais_codigo_exato on materiais (emp_001, mat_004);
create index if not exists composicao_codigo_ref on composicao (id_empresa, codigo_ref);
