-- A sale whose closing is recorded while its document is unsettled is closed to every writer:
-- the refusal names why. 1: a closing holds the sale now (another session); 2: the sale is no
-- longer open; 3: its closing is recorded and its NFC-e waits for the authority (an attempt
-- pending, or issued and its write-back not done); 4: its closing is recorded and waits to be
-- concluded (no document attempt). Only the session holding the closing writes into it.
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
  if exists (
    select 1 from pg_locks l
     where l.locktype = 'advisory' and l.pid = pg_backend_pid() and l.granted and l.mode = 'ExclusiveLock'
       and l.database = (select oid from pg_database where datname = current_database())
       and l.classid::bigint = (v_chave::bigint & 4294967295) and l.objid::bigint = p_venda::bigint
       and l.objsubid = 2) then
    return 0;
  end if;
  if exists (select 1 from nfce_emissao n where n.id_venda = p_venda and n.id_empresa = p_empresa) then
    return 3;
  end if;
  return 4;
end
$$;

-- A number the authority holds for an NFC-e kept with the answer that said so (a denial's
-- reason, a cancelled document's key), as the outgoing NF-e's are.
alter table nfce_numero_na_sefaz add column if not exists motivo text;

-- An attempt refused for the issue time against the authority's clock (703, 704): the
-- authority holds nothing under its number, so the sale's next try builds its document again
-- under the same number; the refusal's text is kept for the cashier.
alter table nfce_emissao add column if not exists recusa_relogio text;
