-- The customer columns that the sale's customer dialog and picker read. The customer
-- register owns the table; these are added only where it has not added them yet.
alter table clientes
  add column if not exists cli_002 varchar(80),      -- name
  add column if not exists cli_004 text,             -- CPF or CNPJ as typed
  add column if not exists cli_007 varchar(100),     -- reference point
  add column if not exists cli_008 text,             -- house number
  add column if not exists cli_009 varchar(100),     -- address complement
  add column if not exists cli_012 text,             -- phone
  add column if not exists cep_002 varchar(9),       -- postal code
  add column if not exists cep_003 varchar(125),     -- district
  add column if not exists cep_004 varchar(125),     -- street
  add column if not exists cid_001 integer,          -- city
  add column if not exists cidade_desc varchar(100), -- city name
  add column if not exists sit_001 integer not null default 4;  -- 4 active, 3 inactive, 5 blocked
