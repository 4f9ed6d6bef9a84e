-- Names of the weekdays as the reports print them, whatever the server's locale.
create or replace function fn_nome_dia_semana(dia date) returns varchar
language sql immutable as $$
  select (array['Domingo', 'Segunda-feira', 'Terça-feira', 'Quarta-feira', 'Quinta-feira', 'Sexta-feira',
                'Sábado'])[extract(dow from dia)::int + 1]::varchar
$$;
