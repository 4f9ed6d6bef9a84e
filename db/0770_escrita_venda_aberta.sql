-- Why a writer may not write into a sale's content (its items, add-ons, payments), after its
-- own lock of the sale row and in the same transaction: 0 it may; 1 a closing holds the sale
-- or is recorded for it while it is still open (only the session holding that closing
-- writes); 2 the sale is no longer open (closed, cancelled, released, gone): an action
-- confirmed in a window opened before another terminal closed the table writes nothing.
-- Open is a state a closing starts from: 0, 8, 21, and a delivery's 6 and 19.
create or replace function fn_recusa_escrita_venda(p_venda integer, p_empresa integer)
returns integer
language plpgsql volatile
as $$
declare
  v_chave integer := hashtext('fechamento:' || p_empresa::text);
  v_situacao integer;
  v_tipo text;
begin
  -- a session holding the closing itself is granted the shared lock too
  if not pg_try_advisory_xact_lock_shared(v_chave, p_venda) then
    return 1;
  end if;
  select sit_001, ven_024 into v_situacao, v_tipo from venda where ven_001 = p_venda and emp_001 = p_empresa;
  if not found or not (v_situacao in (0, 8, 21) or (v_tipo = 'D' and v_situacao in (6, 19))) then
    return 2;
  end if;
  if not exists (select 1 from encerravenda e where e.ven_001 = p_venda and e.emp_001 = p_empresa) then
    return 0;
  end if;
  -- a closing is recorded: only the session holding that closing writes into the sale
  if exists (
    select 1 from pg_locks l
     where l.locktype = 'advisory' and l.pid = pg_backend_pid() and l.granted and l.mode = 'ExclusiveLock'
       and l.database = (select oid from pg_database where datname = current_database())
       and l.classid::bigint = (v_chave::bigint & 4294967295) and l.objid::bigint = p_venda::bigint
       and l.objsubid = 2) then
    return 0;
  end if;
  return 1;
end
$$;

-- The writers' hold as a yes or no: true only when fn_recusa_escrita_venda says 0.
create or replace function fn_trava_escrita_venda(p_venda integer, p_empresa integer)
returns boolean
language sql volatile
as $$ select fn_recusa_escrita_venda(p_venda, p_empresa) = 0 $$;
