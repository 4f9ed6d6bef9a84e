-- A writer into an open sale (an item launched, cancelled or changed, a join, a transfer, a
-- move of the table, an advance and its cancellation, a delivery's items), after its own lock
-- of the sale row and in the same transaction: the sale's closing lock taken in shared mode
-- without waiting, till the transaction ends. Writers do not exclude one another; a closing,
-- which holds the lock alone for the whole of its recording and document, excludes them.
-- False, and the writer's transaction ends without writing, when a closing holds it or a
-- closing is recorded for the sale while it is still open (a document in flight or kept for
-- the next closing). The session that holds the closing itself writes into its sale.
create or replace function fn_trava_escrita_venda(p_venda integer, p_empresa integer)
returns boolean
language plpgsql volatile
as $$
declare
  v_chave integer := hashtext('fechamento:' || p_empresa::text);
begin
  -- a session holding the closing itself is granted the shared lock too
  if not pg_try_advisory_xact_lock_shared(v_chave, p_venda) then
    return false;
  end if;
  if not exists (
    select 1 from encerravenda e
      join venda v on v.ven_001 = e.ven_001 and v.emp_001 = e.emp_001
     where e.ven_001 = p_venda and e.emp_001 = p_empresa
       and (v.sit_001 in (0, 8, 21) or (v.ven_024 = 'D' and v.sit_001 in (6, 19)))) then
    return true;
  end if;
  -- a closing is recorded: only the session holding that closing writes into the sale
  return exists (
    select 1 from pg_locks l
     where l.locktype = 'advisory' and l.pid = pg_backend_pid() and l.granted and l.mode = 'ExclusiveLock'
       and l.database = (select oid from pg_database where datname = current_database())
       and l.classid::bigint = (v_chave::bigint & 4294967295) and l.objid::bigint = p_venda::bigint
       and l.objsubid = 2);
end
$$;

-- A quote or a platform order is taken by one sale: a second till importing it is refused
-- (the program names the sale that holds it) instead of closing it a second time. A
-- cancelled or inactivated sale lets it go.
create unique index if not exists venda_orcamento_unico
  on venda (emp_001, id_orcamento)
  where id_orcamento is not null and sit_001 not in (2, 3);

-- What each returned line gave back, so a later cancellation of the sale reverses only what
-- the sale still holds: the money of the line, and how it went back (the cash form of a
-- refund, or the customer's credit).
alter table devolucaoitem add column if not exists valor numeric(15, 2);
alter table devolucaoitem add column if not exists id_formapgto integer;
alter table devolucaoitem add column if not exists credito_cliente boolean not null default false;
