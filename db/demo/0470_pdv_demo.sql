-- What the point of sale needs to sell at once on the demo: the company's tax regime and
-- NFC-e series (it issues no fiscal document until an installation sets one up: its fiscal
-- mode stays "non-fiscal"), a MERCEARIA category of barcoded goods with their tax data and
-- stock, and a product sold by weight whose code a scale label carries.
update empresas set crt_codigo = 1, serie_nfce = 1
where emp_001 = 1 and crt_codigo is null;

insert into categoria (cat_001, emp_001, cat_002) values (4, 1, 'MERCEARIA')
on conflict do nothing;

insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_012, mat_006, mat_008,
                       mat_018, orm_codigo, cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida,
                       cfop_consumidor, ncm, mat_021, b_peso_balanca, b_exporta_peso_balanca, dias_validade,
                       dat_001_1) values
  (5, 1, '7891000000014', 'ÁGUA MINERAL 500ML', 1, 1, 1, 1.10, 0, 3.50, 218.18, 0, 60, 500, 49, 49, '5405',
   '22011000', 3, false, false, null, localtimestamp(0)),
  (6, 1, '7891000000021', 'BISCOITO RECHEADO 130G', 4, 1, 1, 2.20, 0, 4.99, 126.82, 0, 0, 102, 49, 49, '5102',
   '19053100', 2, false, false, null, localtimestamp(0)),
  (7, 1, '7891000000038', 'CAFÉ TORRADO E MOÍDO 500G', 4, 1, 1, 11.90, 0, 18.90, 58.82, 0, 0, 102, 49, 49,
   '5102', '09012100', 2, false, false, null, localtimestamp(0)),
  (8, 1, '7891000000045', 'CHOCOLATE AO LEITE 90G', 4, 1, 1, 3.40, 0, 6.75, 98.53, 0, 0, 102, 49, 49, '5102',
   '18063210', 2, false, false, null, localtimestamp(0)),
  -- weighed at the counter: the scale prints "2" + the code in five digits + the weight in
  -- grams on its label, and the price is per kilogram
  (9, 1, '2001', 'QUEIJO MUSSARELA FATIADO KG', 4, 2, 1, 29.00, 0, 49.90, 72.07, 0, 0, 102, 49, 49, '5102',
   '04061010', 2, true, true, 5, localtimestamp(0))
on conflict do nothing;

insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values
  (5, 1, 1, 120), (6, 1, 1, 60), (7, 1, 1, 30), (8, 1, 1, 80), (9, 1, 1, 12.5)
on conflict do nothing;
