-- The production print queue: several terminals may print it. An order is claimed on its
-- rows for a while (fila_reserva_ate) by one pass (fila_reserva), committed before the
-- printer is driven, so no lock is held while a printer hangs; a claim whose time is up
-- belongs to a terminal that died and may be taken over.
alter table vendaitem
  add column fila_reserva uuid,
  add column fila_reserva_ate timestamp with time zone;

-- The queue's selection reads only the rows waiting to be printed.
create index vendaitem_fila_producao on vendaitem (emp_001, ven_001, ite_013)
  where ite_011 = 'S' and ite_008 = 'N';
