-- The customer register's columns. Other files add some of these with the same types, so
-- every column is added only where it is missing; a new customer is active (4).
alter table clientes
  add column if not exists cli_002 varchar(80),           -- name or company name
  add column if not exists cli_003 varchar(80),           -- search name, kept equal to cli_002
  add column if not exists cli_004 text,                  -- CPF or CNPJ as typed
  add column if not exists cli_005 text,                  -- RG or state registration
  add column if not exists tipo_pessoa varchar(1) not null default 'F' check (tipo_pessoa in ('F', 'J')),
  add column if not exists situacao_ie varchar(1) not null default 'N' check (situacao_ie in ('I', 'C', 'N')),
  add column if not exists sexo varchar(1) not null default 'N' check (sexo in ('F', 'M', 'N')),
  add column if not exists data_nascimento date,
  add column if not exists cep_002 varchar(9),            -- postal code
  add column if not exists cep_004 varchar(125),          -- street
  add column if not exists cli_008 text,                  -- house number
  add column if not exists cli_009 varchar(100),          -- address complement
  add column if not exists cli_007 varchar(100),          -- reference point
  add column if not exists bai_001 integer,               -- district of the company's register
  add column if not exists cep_003 varchar(125),          -- district name
  add column if not exists cid_001 integer references cidades (cid_001),
  add column if not exists cidade_desc varchar(100),      -- city name
  add column if not exists uf varchar(2),
  add column if not exists cli_012 text,                  -- phone 1
  add column if not exists cli_013 text,                  -- phone 2
  add column if not exists celular1 text,
  add column if not exists celular2 text,
  add column if not exists cli_014 text,                  -- mobile 3
  add column if not exists email varchar(100),
  add column if not exists codigo_fidelidade varchar(100),
  add column if not exists observacao varchar(500),
  add column if not exists filiacao_mae varchar(80),
  add column if not exists filiacao_pai varchar(80),
  add column if not exists nome_conjuge varchar(80),
  add column if not exists profissao varchar(80),
  add column if not exists estado_civil text,
  add column if not exists pontos_atuais integer not null default 0,
  add column if not exists sit_001 integer not null default 4,  -- 4 active, 3 inactive, 5 blocked
  add column if not exists obs_bloqueio varchar(200),
  add column if not exists id_situacao_spc integer not null default 1 check (id_situacao_spc between 1 and 5),
  add column if not exists data_consulta_spc date,
  add column if not exists dia_vencimento integer check (dia_vencimento between 1 and 31),
  add column if not exists num_dias_atraso integer check (num_dias_atraso >= 0),
  add column if not exists num_dias_aviso integer check (num_dias_aviso >= 0),
  add column if not exists taxa_juros numeric(15, 4) check (taxa_juros >= 0),
  add column if not exists dat_001_1 timestamp not null default localtimestamp(0),  -- registration
  add column if not exists usu_001_1 integer,
  add column if not exists usu_001_2 integer,
  add column if not exists dat_001_2 timestamp,
  add column if not exists cli_006 text,
  add column if not exists cli_017 numeric(15, 2),
  add column if not exists ram_001 integer,
  add column if not exists for_001 integer,
  add column if not exists con_001 integer;
alter table clientes alter column sit_001 set default 4;

-- A sale names its customer when it has one, so a customer with sales cannot be deleted.
do $$
begin
  if not exists (select 1 from pg_constraint where conname = 'venda_cliente_fk') then
    alter table venda add constraint venda_cliente_fk foreign key (cli_001, emp_001) references clientes (cli_001, emp_001);
  end if;
end $$;
