-- The table map's sales: the open and pre-closed ones and the closed ones whose table awaits
-- cleaning, a handful among the years of closed sales, read every 20 seconds by every waiter
-- terminal. The predicate is the map's own condition, so its plan (prepared once) reaches
-- them here instead of through every closed sale of the company.
create index if not exists venda_mapa_mesas on venda (emp_001, ven_024, ven_025)
  where sit_001 in (8, 21) or (sit_001 = 1 and ven_015 = 1);
