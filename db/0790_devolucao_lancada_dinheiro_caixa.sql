-- A return's store credit names the account movement it wrote, so that a later cancellation
-- takes the credit back from that movement's customer (NULL: a return recorded before the
-- link, whose credit went to the sale's customer).
alter table devolucaoitem add column if not exists id_movimento integer;

-- The cash in a session's drawer: money in less money out over the lines with no form (the
-- opening, supplies), in a cash form, or in a refund form (a return's refund is paid from the
-- drawer in cash, whatever the refund form's group). The one figure a withdrawal, a payable
-- paid from the drawer and the closing's cash row are checked against.
create or replace function fn_dinheiro_caixa(p_id_caixa integer, p_id_empresa integer) returns numeric
language sql stable as $$
  select coalesce(sum(case when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end), 0)
    from caixaitem ci
    left join formapgto f on f.for_001 = ci.id_formapgto and f.emp_001 = ci.id_empresa
   where ci.id_caixa = p_id_caixa
     and ci.id_empresa = p_id_empresa
     and (ci.id_formapgto is null or coalesce(f.sfi_codigo, 0) = 1 or coalesce(f.b_devolucao, false))
     and not coalesce(f.b_fiado, false)
$$;
