-- Districts of a company with their delivery fee (key bai_001 + emp_001).
create table bairro (
  bai_001 integer not null,
  emp_001 integer not null references empresas (emp_001),
  bai_002 varchar(60) not null,          -- name, upper case
  bai_003 numeric(15, 2) not null,       -- delivery fee
  sit_001 integer not null default 4,    -- 4 active, 3 inactive
  usu_001_1 integer,
  dat_001_1 timestamp,
  usu_001_2 integer,
  dat_001_2 timestamp,
  usu_001_3 integer,
  dat_001_3 timestamp,
  primary key (bai_001, emp_001)
);
