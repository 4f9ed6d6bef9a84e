-- Conventions shared by every table: state texts and the sequences the program relies on.

-- Display text of a state code. Shared meanings: 4 active or open, 3 inactive,
-- 2 cancelled, 1 closed or posted, 0 being typed; the others belong to their tables
-- (sales, deliveries, quotes, receivables, customers).
create or replace function fn_situacoes(codigo integer) returns varchar
language sql immutable as $$
  select case codigo
    when 0 then 'EM DIGITAÇÃO'
    when 1 then 'FECHADO'
    when 2 then 'CANCELADO'
    when 3 then 'INATIVO'
    when 4 then 'ATIVO'
    when 5 then 'BLOQUEADO'
    when 6 then 'EM TRÂNSITO'
    when 7 then 'PAGO'
    when 8 then 'OCUPADA'
    when 11 then 'FECHADO COMO VENDA'
    when 15 then 'AG. LIMPEZA'
    when 19 then 'AGENDADO'
    when 21 then 'PRÉ-FECHADA'
    else 'OUTRO'
  end::varchar
$$;

create sequence if not exists orcamento_id_orcamento_seq;
create sequence if not exists promocao_id_promocao_seq;
