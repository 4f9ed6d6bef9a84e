-- A key once handed out is never handed out again, even when its row was deleted (an empty
-- table left at once, an undone insert that committed): the highest key each company's
-- table ever stored, kept by a trigger on the table, and the next key drawn above it
-- (fn_novo_id_travado). A terminal still holding the old number then finds no sale there,
-- instead of writing into the next table's bill.
create table if not exists chave_emitida (
  tabela text not null,
  coluna text not null,
  empresa integer not null references empresas (emp_001) on delete cascade,
  ultima integer not null,
  primary key (tabela, coluna, empresa)
);

-- Trigger arguments: the key column and the company column of the table.
create or replace function fn_registra_chave_emitida()
returns trigger
language plpgsql
as $$
declare
  v_chave integer;
  v_empresa integer;
begin
  execute format('select ($1).%I, ($1).%I', tg_argv[0], tg_argv[1]) into v_chave, v_empresa using new;
  insert into chave_emitida (tabela, coluna, empresa, ultima) values (tg_table_name, tg_argv[0], v_empresa, v_chave)
  on conflict (tabela, coluna, empresa) do update set ultima = excluded.ultima
   where chave_emitida.ultima < excluded.ultima;
  return null;
end
$$;

drop trigger if exists venda_chave_emitida on venda;
create trigger venda_chave_emitida after insert on venda
  for each row execute function fn_registra_chave_emitida('ven_001', 'emp_001');

insert into chave_emitida (tabela, coluna, empresa, ultima)
select 'venda', 'ven_001', emp_001, max(ven_001) from venda group by emp_001
on conflict (tabela, coluna, empresa) do update set ultima = greatest(chave_emitida.ultima, excluded.ultima);

-- As before (db/0700), the key above the highest stored, and above the highest ever handed
-- out when the table's key column is kept (chave_emitida).
create or replace function fn_novo_id_travado(p_tabela text, p_chave text, p_coluna_empresa text, p_empresa integer)
returns integer
language plpgsql volatile
as $$
declare
  v_id integer;
  v_emitida integer;
begin
  perform pg_advisory_xact_lock(hashtext(lower(p_tabela)), p_empresa);
  execute format('select coalesce(max(%I), 0) + 1 from %I where %I = $1',
                 lower(p_chave), lower(p_tabela), lower(p_coluna_empresa))
    into v_id using p_empresa;
  select ultima + 1 into v_emitida from chave_emitida
   where tabela = lower(p_tabela) and coluna = lower(p_chave) and empresa = p_empresa;
  v_id := greatest(v_id, coalesce(v_emitida, 0));
  return v_id;
end
$$;
