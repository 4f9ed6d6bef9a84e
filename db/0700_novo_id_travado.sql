-- The next key of a table for a company, drawn under the lock that queues the terminals
-- taking a key of that table and company. The lock comes first and the maximum is read
-- after it, each in a statement of its own inside the function (so the maximum sees the
-- key the previous holder committed while this one waited): one round trip for both.
-- The names are the program's own, checked against the schema before the call, and quoted.
create or replace function fn_novo_id_travado(p_tabela text, p_chave text, p_coluna_empresa text, p_empresa integer)
returns integer
language plpgsql volatile
as $$
declare
  v_id integer;
begin
  perform pg_advisory_xact_lock(hashtext(lower(p_tabela)), p_empresa);
  execute format('select coalesce(max(%I), 0) + 1 from %I where %I = $1',
                 lower(p_chave), lower(p_tabela), lower(p_coluna_empresa))
    into v_id using p_empresa;
  return v_id;
end
$$;
