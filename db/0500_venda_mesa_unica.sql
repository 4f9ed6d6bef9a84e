-- At most one live sale per table and per tab number of a company: two waiters or two
-- terminals opening the same table at the same moment leave one sale, and the other gets
-- the server's refusal instead of a second sale beside the first.
create unique index if not exists venda_mesa_comanda_ativa
  on venda (emp_001, ven_024, coalesce(ven_025, ven_026))
  where ven_024 in ('M', 'C') and sit_001 in (8, 19, 21);
