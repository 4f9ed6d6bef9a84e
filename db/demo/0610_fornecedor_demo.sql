-- The demo's supplier: the emitter of the supplier NF-e the run script signs for the demo
-- (var/nfe_fornecedor_demo.xml), so that its import finds it and a payable has a supplier.
insert into fornecedor (id_empresa, nome_fantasia, razao_social, tipo_pessoa, cnpj, inscricao_estadual,
                        endereco_cep, endereco_logradouro, endereco_numero, endereco_bairro, id_cidade,
                        endereco_cidade, endereco_uf, telefone1, id_situacao, observacoes)
select 1, 'DISTRIBUIDORA DEMONSTRAÇÃO', 'DISTRIBUIDORA DEMONSTRAÇÃO LTDA', 'J', '22333444000181', '111222333119',
       '03001000', 'RUA DOS ATACADISTAS', '500', 'BRÁS', 1, 'SÃO PAULO', 'SP', '(11) 3333-5555', 4,
       'Fornecedor de demonstração'
where not exists (select 1 from fornecedor where id_empresa = 1 and cnpj = '22333444000181');
