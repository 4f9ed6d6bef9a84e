-- Demo company for a first look at the system.
insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_012, emp_013, emp_014,
                      cep_002, cep_003, cep_004, emp_007, ramo_atividade, cupom_nota_fiscal)
values (1, 'QUORVIX DEMONSTRAÇÃO LTDA', 'Restaurante Demonstração', '11.222.333/0001-81', 'ISENTO', 1,
        '(11) 3333-4444', 'contato@demo.invalid', '01001000', 'Sé', 'Praça da Sé', '100', 0, 0)
on conflict (emp_001) do nothing;
