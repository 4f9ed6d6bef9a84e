-- What the restaurant's screens need of the sale items and the server functions they call.

-- A new item goes to production at once: the production monitor shows it as being made.
alter table vendaitem alter column b_producao set default true;

-- The parts of a fractional item keep their unrounded shares (three thirds of 10.00 are
-- 3.3333 each); the sale total rounds the sum, so no cent is lost.
alter table vendaitem alter column ite_005 type numeric(15, 4);

-- Cents with exact halves to the even cent.
create or replace function fn_arredonda_centavos(p_valor numeric) returns numeric
language sql immutable as $$
  select case
           when abs(p_valor * 100 - trunc(p_valor * 100)) = 0.5 and mod(trunc(p_valor * 100), 2) = 0
             then trunc(p_valor, 2)
           else round(p_valor, 2)
         end
$$;

-- Total of a sale's live items (states outside 0 to 3) in cents; NULL when it has none.
create or replace function fn_total_itens_venda(p_id_venda integer, p_id_empresa integer) returns numeric
language sql stable as $$
  select fn_arredonda_centavos(sum(ite_005))
    from vendaitem
   where ven_001 = p_id_venda
     and emp_001 = p_id_empresa
     and sit_001 not in (0, 1, 2, 3)
$$;

-- Stores the sale's total: its live items, never below 0, plus its surcharges less its
-- discounts. Returns the total stored (NULL when there is no such sale).
create or replace function fn_calcula_total_venda(p_id_venda integer, p_id_empresa integer) returns numeric
language sql volatile as $$
  update venda
     set ven_009 = greatest(coalesce(fn_total_itens_venda(p_id_venda, p_id_empresa), 0), 0) + ven_008 - ven_007
   where ven_001 = p_id_venda
     and emp_001 = p_id_empresa
  returning ven_009
$$;

-- The text listing an item's add-ons by description, separated by ", "; with p_com_valor
-- each is followed by its price (" R$ 2,50").
create or replace function fn_string_opcionais(p_id_venda integer, p_id_vendaitem integer, p_id_empresa integer,
                                               p_com_valor boolean) returns varchar
language sql stable as $$
  select coalesce(string_agg(o.descricao
                               || case when p_com_valor
                                       then ' R$ ' || replace(to_char(coalesce(o.valor, 0), 'FM999999990.00'), '.', ',')
                                       else '' end,
                             ', ' order by o.descricao, o.id_opcional), '')::varchar
    from vendaitemopcional vo
    join opcional o on o.id_opcional = vo.id_opcional
   where vo.id_venda = p_id_venda
     and vo.id_vendaitem = p_id_vendaitem
     and vo.id_empresa = p_id_empresa
$$;
