-- The company row: one per company of the database; every business row carries its key.
create table empresas (
  emp_001 integer primary key,
  emp_002 varchar(80) not null,            -- legal name
  emp_003 varchar(80),                     -- trade name
  emp_004 varchar(20) not null default '', -- CNPJ, CPF or other document
  emp_005 varchar(20),                     -- state registration or RG
  emp_006 varchar(20),                     -- municipal registration
  emp_007 varchar(10),                     -- address number
  emp_008 varchar(10),                     -- address complement
  emp_011 bytea,                           -- logo
  emp_012 integer not null default 1,      -- document kind: 1 CNPJ, 2 CPF, 3 other
  emp_013 varchar(15),                     -- telephone
  emp_014 varchar(80),                     -- e-mail
  cep_002 varchar(9),                      -- postal code
  cep_003 varchar(50),                     -- district
  cep_004 varchar(125),                    -- street
  ramo_atividade integer not null default 0,   -- 0 restaurants, 1 shops
  tempo_espera_delivery integer,
  cupom_nota_fiscal integer not null default 0, -- 0 non-fiscal, 1 fiscal, 2 ask
  porcentagem_ifood numeric(15, 4) not null default 0,
  cnpj_contabil varchar(20),
  config_vende_estoque_negativo boolean not null default false
);
