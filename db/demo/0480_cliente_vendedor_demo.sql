-- A customer and a seller, so that a quote can be finished on a first look, and the range
-- of the company's tabs, so that the settings form is confirmed as shipped.
insert into clientes (cli_001, emp_001, cli_002, cli_003, tipo_pessoa, cep_002, cep_004, cli_008, cep_003,
                      cid_001, cidade_desc, uf, cli_012, limite_credito, saldo_atual)
values (1, 1, 'CLIENTE DEMONSTRAÇÃO', 'CLIENTE DEMONSTRAÇÃO', 'F', '01001000', 'Praça da Sé', '200', 'Sé',
        1, 'SÃO PAULO', 'SP', '(11) 3333-5555', 500, 0)
on conflict do nothing;

-- The seller has no login: a name to choose on quotes and sales.
insert into usuarios (usu_001, usu_002, sit_001, b_funcao_vendedor)
select (select coalesce(max(usu_001), 0) + 1 from usuarios), 'VENDEDOR DEMONSTRAÇÃO', 4, true
where not exists (select 1 from usuarios where usu_002 = 'VENDEDOR DEMONSTRAÇÃO');

update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 999
where emp_001 = 1 and numero_comanda_inicio is null and numero_comanda_fim is null;
