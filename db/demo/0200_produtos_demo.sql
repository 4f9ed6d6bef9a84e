-- Demo products of the demo company: units, categories, a kitchen sector, ingredients and
-- a few products with their tax data and one recipe.
insert into unidades (uni_001, emp_001, uni_002, uni_003) values
  (1, 1, 'UNIDADE', 'UN'), (2, 1, 'QUILO', 'KG'), (3, 1, 'LITRO', 'LT')
on conflict do nothing;

insert into categoria (cat_001, emp_001, cat_002) values
  (1, 1, 'BEBIDAS'), (2, 1, 'LANCHES'), (3, 1, 'PIZZAS')
on conflict do nothing;

insert into setor_estoque (id_setor, id_empresa, descricao) values (2, 1, 'COZINHA')
on conflict do nothing;

insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra)
values (1, 'BROTO', 'MÉDIA', 'GRANDE', 'FAMÍLIA', 'GIGANTE')
on conflict do nothing;

insert into composicao (id_composicao, id_empresa, descricao, valor_custo, estoque_minimo, id_unidade, rendimento,
                        id_setor) values
  (1, 1, 'MUSSARELA', 32.00, 2, 2, 100, 2),
  (2, 1, 'MASSA DE PIZZA', 3.50, 10, 1, 100, 2),
  (3, 1, 'MOLHO DE TOMATE', 12.00, 1, 2, 100, 2)
on conflict do nothing;

insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_012, mat_006, mat_008,
                       mat_018, valor_ifood, orm_codigo, cst_consumidor, cso_codigo, pis_codigo_saida,
                       cof_codigo_saida, cfop_consumidor, ncm, mat_021, b_venda_tamanho, tamanho_padrao,
                       valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, dat_001_1) values
  (1, 1, '7894900011517', 'REFRIGERANTE COLA 2L', 1, 1, 1, 6.50, 0, 12.00, 84.62, 12.00, 0, 60, 500, 49, 49, '5405',
   '22021000', 3, false, 'M', null, null, null, null, localtimestamp(0)),
  (2, 1, 'SUCO01', 'SUCO DE LARANJA 500ML', 1, 1, 1, 3.00, 0, 9.00, 200, 9.00, 0, 40, 400, 49, 49, '5102',
   '20091200', 3, false, 'M', null, null, null, null, localtimestamp(0)),
  (3, 1, 'XSAL', 'X-SALADA', 2, 1, 1, 8.00, 0, 24.00, 200, 24.00, 0, 0, 102, 49, 49, '5102', '21069090', 2,
   false, 'M', null, null, null, null, localtimestamp(0)),
  (4, 1, 'PZMUS', 'PIZZA DE MUSSARELA', 3, 1, 1, 2.00, 14.90, 52.00, 207.69, 52.00, 0, 0, 102, 49, 49, '5102',
   '19059090', 2, true, 'G', 38.00, 46.00, 52.00, 62.00, localtimestamp(0))
on conflict do nothing;

insert into materiais_composicao (id_material, id_empresa, id_composicao, quantidade) values
  (4, 1, 1, 0.300), (4, 1, 2, 1.000), (4, 1, 3, 0.150)
on conflict do nothing;

insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values
  (1, 1, 1, 48), (2, 1, 1, 20), (3, 1, 1, 0), (4, 1, 1, 0)
on conflict do nothing;
