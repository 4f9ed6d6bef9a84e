-- A claim on the production queue also names the server session of the pass that took it
-- (its process and start): a station that was killed, whose session ended with it, frees its
-- claims at once instead of after their time. A frozen station's session lives on, so its
-- claims still lapse by time alone.
alter table vendaitem
  add column if not exists fila_reserva_pid integer,
  add column if not exists fila_reserva_sessao timestamp with time zone;

-- Whether the session that holds a claim still lives. A claim without a session (taken
-- before the column existed) counts as alive until its time; a session whose start is
-- hidden from this role is known by its process alone.
create or replace function fn_fila_sessao_viva(p_pid integer, p_inicio timestamp with time zone)
  returns boolean language sql stable as $$
    select p_pid is null
        or exists (select 1 from pg_stat_activity a
                    where a.pid = p_pid and (a.backend_start is null or a.backend_start = p_inicio))
  $$;

-- A mobile pre-bill request that could not be printed: its reason, told once; the request
-- stays set and prints when the printer is back.
alter table venda add column if not exists prefechamento_mobile_falha text;
