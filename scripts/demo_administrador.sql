-- The demo database's administrator, created once by run.sh with a generated password.
-- psql variables: hash (the stored form of the password, from quorvix-hash-senha), set by
-- run.sh on psql's standard input ahead of this script.
insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001)
values ((select coalesce(max(usu_001), 0) + 1 from usuarios), 'Administrador', 'ADMIN', :'hash', 4);

-- Every flag on, so that the demo reaches every screen.
do $$
declare
  flag text;
begin
  for flag in
    select column_name from information_schema.columns
    where table_name = 'usuarios' and column_name like 'b\_%' and data_type = 'boolean'
  loop
    execute format('update usuarios set %I = true where usu_003 = %L', flag, 'ADMIN');
  end loop;
end $$;
