-- The restaurant's tables and their environments (rooms).

-- Tables (key mes_001 + emp_001). sit_001: 4 free; the restaurant screens set the other
-- states and the reservation columns.
create table mesa (
  mes_001 integer not null,
  emp_001 integer not null references empresas (emp_001),
  mes_002 varchar(40),
  mes_003 integer,
  sit_001 integer not null default 4,
  usu_001_1 integer,
  dat_001_1 timestamp,
  ambiente integer,
  nome_reserva varchar(60),
  telefone_reserva varchar(20),
  data_reserva date,
  hora_reserva time,
  primary key (mes_001, emp_001)
);
create index mesa_numero on mesa (emp_001, mes_003);

-- Two shapes in one table: environment rows (id_ambiente, descricao, id_situacao 4 offered)
-- and one row per company without id_ambiente that names its environments 1 to 4, which
-- mesa.ambiente 1 to 4 refers to.
create table ambiente (
  id_ambiente integer,
  id_empresa integer not null references empresas (emp_001),
  descricao varchar(50),
  id_situacao integer default 4,
  ambiente1 varchar(50),
  ambiente2 varchar(50),
  ambiente3 varchar(50),
  ambiente4 varchar(50),
  unique (id_ambiente, id_empresa)
);
create unique index ambiente_nomes_empresa on ambiente (id_empresa) where id_ambiente is null;
