-- Outgoing invoices (NF-e, model 55): the header, its items, the documents it refers to and
-- its instalments. A header exists from the editor's first save (or the quote import) on;
-- its number is taken with the company row locked (empresas.numero_nfe), so the unique
-- (company, series, number) never sees the same number twice.

create sequence if not exists nota_saida_id_nota_saida_seq;

create table if not exists nota_saida (
  id_nota_saida integer not null default nextval('nota_saida_id_nota_saida_seq'),
  id_empresa integer not null references empresas (emp_001),
  id_cliente integer not null,
  id_usuario integer not null references usuarios (usu_001),
  id_situacao integer not null default 0,        -- 0 unsent, 11 authorised, 2 cancelled
  numero integer not null,
  modelo_especie integer not null default 6,     -- 6 "NFE"
  data_emissao date,
  data_saida date,
  cfop varchar(4) not null references cfop (cfop_codigo),
  serie integer not null default 1,
  valor_produtos numeric(15, 2) not null default 0,
  valor_desconto numeric(15, 2) not null default 0,
  valor_despesas numeric(15, 2) not null default 0,
  valor_frete numeric(15, 2) not null default 0,
  valor_seguro numeric(15, 2) not null default 0,
  valor_base_icms numeric(15, 2) not null default 0,
  valor_icms numeric(15, 2) not null default 0,
  valor_base_icms_sub numeric(15, 2) not null default 0,
  valor_icms_sub numeric(15, 2) not null default 0,
  valor_ipi numeric(15, 2) not null default 0,
  valor_pis numeric(15, 2) not null default 0,
  valor_cofins numeric(15, 2) not null default 0,
  valor_icms_retido numeric(15, 2) not null default 0,
  valor_total numeric(15, 2) not null default 0,
  chave_autorizacao varchar(100),
  chave_cancelamento varchar(100),
  data_cancelamento date,
  -- 0 normal exit, 3 return (exit), 7 return (entry), 8 normal entry, 9 warranty (exit)
  finalidade integer not null default 0 check (finalidade in (0, 3, 7, 8, 9)),
  chave_nf_devolvida varchar(100),
  info_complementar text,
  numero_fatura varchar(50),
  tipo_pagamento integer not null default 0,     -- 0 cash, 1 term
  carta_correcao text,
  carta_correcao_sequencial integer,
  id_transportador integer,
  transp_numero_volumes varchar(50),
  transp_especie varchar(50),
  transp_marca varchar(50),
  transp_quantidade_volumes integer default 1,
  transp_peso_liquido numeric(15, 3) default 0,
  transp_peso_bruto numeric(15, 3) default 0,
  -- 0 issuer, 1 recipient/sender, 2 third parties, 9 no freight
  transp_modalidade integer not null default 1,
  transp_placa_numero varchar(8),
  transp_placa_uf varchar(2),
  transp_rntc varchar(20),
  ind_pres integer,                              -- 0 in person, 1 not in person
  ind_pag integer,                               -- payment form 0 to 6
  tipo_consumidor varchar(3),                    -- 'SIM' final consumer, 'NAO'
  id_orcamento integer,
  primary key (id_nota_saida),
  unique (id_nota_saida, id_empresa),
  unique (id_empresa, serie, numero),
  foreign key (id_cliente, id_empresa) references clientes (cli_001, emp_001),
  foreign key (id_transportador, id_empresa) references fornecedor (id_fornecedor, id_empresa),
  foreign key (id_orcamento, id_empresa) references orcamento (id_orcamento, id_empresa)
);
alter sequence nota_saida_id_nota_saida_seq owned by nota_saida.id_nota_saida;
create index if not exists nota_saida_emissao on nota_saida (id_empresa, data_emissao, numero);

create table if not exists nota_saida_doc_referenciado (
  id_nota_saida integer not null,
  id_empresa integer not null,
  item integer not null,
  tipo_doc varchar(3) not null check (tipo_doc in ('NFE', 'ECF')),
  chave_nfe varchar(44),                        -- NF-e, NFC-e or CF-e key
  numero_ecf integer,
  numero_cupom_ecf integer,                     -- COO
  id_situacao integer not null default 4,
  primary key (id_nota_saida, id_empresa, item),
  foreign key (id_nota_saida, id_empresa) references nota_saida (id_nota_saida, id_empresa)
);

create table if not exists nota_saida_duplicata (
  id_nota_saida integer not null,
  id_empresa integer not null,
  item integer not null,
  numero_duplicata varchar(60) not null,
  valor numeric(15, 2) not null,
  data_vencimento date not null,
  id_situacao integer not null default 4,
  primary key (id_nota_saida, id_empresa, item),
  foreign key (id_nota_saida, id_empresa) references nota_saida (id_nota_saida, id_empresa)
);

create table if not exists nota_saida_item (
  id_nota_saida integer not null,
  id_empresa integer not null,
  item integer not null,
  id_material integer not null,
  cst integer not null,
  csosn integer not null,
  cfop varchar(4) references cfop (cfop_codigo),
  quantidade numeric(15, 3) not null default 1,
  valor_unitario numeric(15, 4) not null default 0,
  valor_desconto numeric(15, 2) not null default 0,
  valor_despesas numeric(15, 2) not null default 0,
  valor_total numeric(15, 2) not null default 0,
  -- the share of the header's freight and insurance, stored as apportioned
  valor_frete numeric(15, 4) not null default 0,
  valor_seguro numeric(15, 4) not null default 0,
  icms_aliq numeric(7, 2) not null default 0,
  icms_aliq_reducao numeric(7, 2) not null default 0,
  valor_base_icms numeric(15, 2) not null default 0,
  valor_icms numeric(15, 2) not null default 0,
  mvast numeric(7, 2) not null default 0,
  icms_aliq_sub numeric(7, 2) not null default 0,
  valor_base_icms_sub numeric(15, 2) not null default 0,
  valor_icms_sub numeric(15, 2) not null default 0,
  valor_icms_isento numeric(15, 2) not null default 0,
  valor_icms_nao_trib numeric(15, 2) not null default 0,
  b_icms_retido boolean not null default false,
  tipo_ipi integer,
  ipi_aliq numeric(7, 2) not null default 0,
  valor_base_ipi numeric(15, 2) not null default 0,
  valor_ipi numeric(15, 2) not null default 0,
  cst_pis integer not null,
  cst_cofins integer not null,
  pis_aliq numeric(7, 4) not null default 0,
  cofins_aliq numeric(7, 4) not null default 0,
  valor_base_pis_cofins numeric(15, 2) not null default 0,
  valor_pis numeric(15, 2) not null default 0,
  valor_cofins numeric(15, 2) not null default 0,
  ncm varchar(10) not null,
  cest varchar(7),
  unidade varchar(3) not null,
  serial varchar(100),
  numeracao varchar(100),
  complemento_descricao varchar(200),
  peso_unitario_liquido numeric(15, 3) not null default 0,
  peso_unitario_bruto numeric(15, 3) not null default 0,
  codigo_anp varchar(20),
  efetuar_calculos boolean not null default true,
  id_situacao integer not null default 4,
  primary key (id_nota_saida, id_empresa, item),
  foreign key (id_nota_saida, id_empresa) references nota_saida (id_nota_saida, id_empresa),
  foreign key (id_material, id_empresa) references materiais (mat_001, emp_001)
);

-- ICMS rates between the states, in percent: one row per state (uf) and a column "c" + each
-- state. Filled outside the program; the NF-e reads the interstate rate from the issuer's
-- row and the destination's internal rate from the destination's own row.
create table if not exists aliquotas (
  uf varchar(2) primary key,
  cac numeric(7, 2), cal numeric(7, 2), cam numeric(7, 2), cap numeric(7, 2), cba numeric(7, 2),
  cce numeric(7, 2), cdf numeric(7, 2), ces numeric(7, 2), cgo numeric(7, 2), cma numeric(7, 2),
  cmg numeric(7, 2), cms numeric(7, 2), cmt numeric(7, 2), cpa numeric(7, 2), cpb numeric(7, 2),
  cpe numeric(7, 2), cpi numeric(7, 2), cpr numeric(7, 2), crj numeric(7, 2), crn numeric(7, 2),
  cro numeric(7, 2), crr numeric(7, 2), crs numeric(7, 2), csc numeric(7, 2), cse numeric(7, 2),
  csp numeric(7, 2), cto numeric(7, 2)
);
