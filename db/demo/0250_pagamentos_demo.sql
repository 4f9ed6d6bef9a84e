-- Demo payment forms, conditions, accounts, districts and the company's city, so that
-- the sale closings and the delivery screens have something to offer on a first look.

insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SÃO PAULO', '3550308', 26)
on conflict (cid_001) do nothing;
update empresas set cid_001 = 1 where emp_001 = 1 and cid_001 is null;

-- Keys the database gives: rows inserted without them keep the sequences in step.
insert into conta (id_empresa, descricao, b_pagar, b_receber)
select 1, 'VENDAS A PRAZO', false, true
where not exists (select 1 from conta where id_empresa = 1 and descricao = 'VENDAS A PRAZO');
insert into conta (id_empresa, descricao, b_pagar, b_receber)
select 1, 'FORNECEDORES', true, false
where not exists (select 1 from conta where id_empresa = 1 and descricao = 'FORNECEDORES');
insert into contacorrente (id_empresa, agencia, conta, banco, saldo)
select 1, '0001', '12345-6', 'BANCO DEMONSTRAÇÃO', 0
where not exists (select 1 from contacorrente where id_empresa = 1);

insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, id_conta, b_devolucao, bandeira_cartao,
                       codigo_ecf, b_tef, dat_001_1)
values (1, 1, 'DINHEIRO', 1, false, null, false, 'O', 1, false, localtimestamp(0)),
       (2, 1, 'CARTÃO DE CRÉDITO', 3, false, null, false, 'O', 2, false, localtimestamp(0)),
       (3, 1, 'CARTÃO DE DÉBITO', 4, false, null, false, 'O', 3, false, localtimestamp(0)),
       (4, 1, 'PIX', 10, false, null, false, 'O', 4, false, localtimestamp(0)),
       (5, 1, 'FIADO', 5, true,
        (select id_conta from conta where id_empresa = 1 and descricao = 'VENDAS A PRAZO'), false, 'O', 5, false,
        localtimestamp(0)),
       (6, 1, 'DEVOLUÇÃO', 5, false, null, true, 'O', 6, false, localtimestamp(0))
on conflict (for_001, emp_001) do nothing;

insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas, periodicidade,
                               possui_entrada)
values (1, 1, '30 DIAS', 1, 30, false), (2, 1, '30/60/90', 3, 30, false), (3, 1, 'ENTRADA + 30/60', 3, 30, true)
on conflict (id_condicaopagamento, id_empresa) do nothing;
insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo)
values (1, 1, 1, 30), (2, 1, 1, 30), (2, 1, 2, 60), (2, 1, 3, 90), (3, 1, 1, 0), (3, 1, 2, 30), (3, 1, 3, 60)
on conflict (id_condicaopagamento, id_empresa, nro_parcela) do nothing;

insert into bairro (bai_001, emp_001, bai_002, bai_003, dat_001_1)
values (1, 1, 'CENTRO', 5.00, localtimestamp(0)), (2, 1, 'SÉ', 6.50, localtimestamp(0)),
       (3, 1, 'BELA VISTA', 8.00, localtimestamp(0))
on conflict (bai_001, emp_001) do nothing;
