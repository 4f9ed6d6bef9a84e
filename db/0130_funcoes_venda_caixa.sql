-- Totals the sale and cash screens read from the database.

-- Total of a sale's live items (states outside 0 to 3); NULL when it has none.
create or replace function fn_total_itens_venda(p_id_venda integer, p_id_empresa integer) returns numeric
language sql stable as $$
  select sum(ite_005)
    from vendaitem
   where ven_001 = p_id_venda
     and emp_001 = p_id_empresa
     and sit_001 not in (0, 1, 2, 3)
$$;

-- Balance of a cash session: money in less money out over its lines, the opening line
-- included. Lines paid with a store-credit form bring no money into the drawer and are
-- left out, so the balance compares with the amounts counted at closing.
create or replace function fn_saldo_caixa(p_id_caixa integer, p_id_empresa integer) returns numeric
language sql stable as $$
  select coalesce(sum(case when ci.tipo_movimento = 'E' then ci.valor else -ci.valor end), 0)
    from caixaitem ci
    left join formapgto f on f.for_001 = ci.id_formapgto and f.emp_001 = ci.id_empresa
   where ci.id_caixa = p_id_caixa
     and ci.id_empresa = p_id_empresa
     and not coalesce(f.b_fiado, false)
$$;
