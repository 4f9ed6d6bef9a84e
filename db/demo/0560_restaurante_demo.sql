-- The demo as a restaurant: ten tables in the dining room, a second pizza flavour so a
-- half-and-half can be ordered, add-ons for the burger and the pizzas, a waiter to pick on the
-- touch screens, the demo customer's district (its delivery fee) and the payables account that
-- imported invoices post to.
insert into ambiente (id_ambiente, id_empresa, ambiente1)
select null, 1, 'SALÃO'
where not exists (select 1 from ambiente where id_empresa = 1 and id_ambiente is null);

insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001, ambiente)
select n, 1, 'MESA ' || lpad(n::text, 2, '0'), n, 4, 1
from generate_series(1, 10) as n
on conflict do nothing;

insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_012, mat_006, mat_008,
                       mat_018, valor_ifood, orm_codigo, cst_consumidor, cso_codigo, pis_codigo_saida,
                       cof_codigo_saida, cfop_consumidor, ncm, mat_021, b_venda_tamanho, tamanho_padrao,
                       valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, dat_001_1) values
  (10, 1, 'PZCAL', 'PIZZA DE CALABRESA', 3, 1, 1, 2.50, 14.90, 56.00, 207.69, 56.00, 0, 0, 102, 49, 49, '5102',
   '19059090', 2, true, 'G', 40.00, 49.00, 56.00, 66.00, localtimestamp(0))
on conflict do nothing;
insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (10, 1, 1, 0)
on conflict do nothing;
insert into materiais_composicao (id_material, id_empresa, id_composicao, quantidade) values
  (10, 1, 1, 0.250), (10, 1, 2, 1.000), (10, 1, 3, 0.150)
on conflict do nothing;

-- The waiter has no password: the touch screens ask one only when the terminal requires it.
insert into usuarios (usu_001, usu_002, sit_001, b_funcao_garcom)
select (select coalesce(max(usu_001), 0) + 1 from usuarios), 'GARÇOM DEMONSTRAÇÃO', 4, true
where not exists (select 1 from usuarios where usu_002 = 'GARÇOM DEMONSTRAÇÃO');

update clientes set bai_001 = (select bai_001 from bairro where emp_001 = 1 and bai_002 = 'SÉ')
where emp_001 = 1 and cli_001 = 1 and bai_001 is null;

update empresas
   set id_conta_padrao_cpagar_nfe = (select id_conta from conta where id_empresa = 1 and descricao = 'FORNECEDORES')
 where emp_001 = 1 and id_conta_padrao_cpagar_nfe is null;

-- Add-ons, offered by the touch insertion screen and the table screen's "Opcionais": the
-- database numbers them, and their links are numbered over the whole table after the last.
insert into opcional (descricao, valor, id_empresa)
select a.descricao, a.valor, 1
from (values ('BACON', 4.00), ('OVO', 2.50), ('CHEDDAR', 3.00), ('BORDA DE CATUPIRY', 8.00),
             ('BORDA DE CHEDDAR', 8.00), ('MUSSARELA EXTRA', 6.00)) as a (descricao, valor)
where not exists (select 1 from opcional o where o.id_empresa = 1 and o.descricao = a.descricao);

insert into opicional_produto (cod, produto, opcional, empresa)
select (select coalesce(max(cod), -1) from opicional_produto) + row_number() over (order by l.produto, o.id_opcional),
       l.produto, o.id_opcional, 1
from (values (3, 'BACON'), (3, 'OVO'), (3, 'CHEDDAR'),
             (4, 'BORDA DE CATUPIRY'), (4, 'BORDA DE CHEDDAR'), (4, 'MUSSARELA EXTRA'),
             (10, 'BORDA DE CATUPIRY'), (10, 'BORDA DE CHEDDAR'), (10, 'MUSSARELA EXTRA')) as l (produto, descricao)
join opcional o on o.id_empresa = 1 and o.descricao = l.descricao
where not exists (select 1 from opicional_produto x where x.opcional = o.id_opcional and x.produto = l.produto);
