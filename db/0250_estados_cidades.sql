-- States and cities: reference tables shared by every company.

-- The states, numbered in the order of their abbreviations (26 is SP, the default state
-- of a new city). codigo_ibge is the state's code in the fiscal documents.
create table estados (
  est_001 integer primary key,
  est_002 varchar(50) not null,          -- name
  est_003 varchar(2) not null unique,    -- abbreviation
  codigo_ibge integer not null unique
);

insert into estados (est_001, est_002, est_003, codigo_ibge) values
  (1, 'Acre', 'AC', 12),
  (2, 'Alagoas', 'AL', 27),
  (3, 'Amazonas', 'AM', 13),
  (4, 'Amapá', 'AP', 16),
  (5, 'Bahia', 'BA', 29),
  (6, 'Ceará', 'CE', 23),
  (7, 'Distrito Federal', 'DF', 53),
  (8, 'Espírito Santo', 'ES', 32),
  (9, 'Goiás', 'GO', 52),
  (10, 'Maranhão', 'MA', 21),
  (11, 'Minas Gerais', 'MG', 31),
  (12, 'Mato Grosso do Sul', 'MS', 50),
  (13, 'Mato Grosso', 'MT', 51),
  (14, 'Pará', 'PA', 15),
  (15, 'Paraíba', 'PB', 25),
  (16, 'Pernambuco', 'PE', 26),
  (17, 'Piauí', 'PI', 22),
  (18, 'Paraná', 'PR', 41),
  (19, 'Rio de Janeiro', 'RJ', 33),
  (20, 'Rio Grande do Norte', 'RN', 24),
  (21, 'Rondônia', 'RO', 11),
  (22, 'Roraima', 'RR', 14),
  (23, 'Rio Grande do Sul', 'RS', 43),
  (24, 'Santa Catarina', 'SC', 42),
  (25, 'Sergipe', 'SE', 28),
  (26, 'São Paulo', 'SP', 35),
  (27, 'Tocantins', 'TO', 17)
on conflict (est_001) do nothing;

-- Cities (key cid_001, the highest of the whole table plus one). They are typed by the
-- user or loaded from the IBGE list; cid_003 is the IBGE code as typed (it may hold dots).
create table cidades (
  cid_001 integer primary key,
  cid_002 varchar(75) not null,
  cid_003 varchar(10),
  est_001 integer not null references estados (est_001)
);
create index cidades_ibge on cidades (cid_003);

-- The company's own city: a new city takes its state.
alter table empresas add column if not exists cid_001 integer references cidades (cid_001);
