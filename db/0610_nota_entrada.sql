-- Incoming invoices (purchases): the header, its items, the documents it refers to and its
-- instalments. An invoice is typed in the editor or imported from the supplier's XML with
-- id_situacao 0 and has no effect on anything until its launch, which posts one stock entry
-- per active item, one payable per instalment and sets id_situacao 1 in one transaction.
-- The operation codes are the supplier's (5xxx/6xxx as the imported documents carry them),
-- so they are not tied to the register of codes, which need not hold every one of them.

create sequence if not exists nota_entrada_id_nota_entrada_seq;

create table if not exists nota_entrada (
  id_nota_entrada integer not null default nextval('nota_entrada_id_nota_entrada_seq'),
  id_empresa integer not null references empresas (emp_001),
  id_fornecedor integer not null,
  id_usuario integer not null references usuarios (usu_001),
  id_situacao integer not null default 0 check (id_situacao in (0, 1)), -- 0 typing, 1 launched
  numero integer not null,
  serie integer default 1,
  data_emissao date not null,
  data_entrada date,
  cfop varchar(4) not null,
  valor_produtos numeric(15, 2) default 0,
  valor_desconto numeric(15, 2) default 0,
  valor_frete numeric(15, 2) default 0,
  valor_seguro numeric(15, 2) default 0,
  valor_despesas numeric(15, 2) default 0,
  valor_base_icms numeric(15, 2) default 0,
  valor_icms numeric(15, 2) default 0,
  valor_base_icms_sub numeric(15, 2) default 0,
  valor_icms_sub numeric(15, 2) default 0,
  valor_icms_retido numeric(15, 2) default 0,
  valor_ipi numeric(15, 2) default 0,
  valor_pis numeric(15, 2) default 0,
  valor_cofins numeric(15, 2) default 0,
  valor_total numeric(15, 2) default 0,
  chave_autorizacao varchar(100),
  info_complementar text,
  numero_fatura varchar(50),
  tipo_pagamento integer not null default 0,     -- 0 cash, 1 term
  id_transportador integer,
  -- 0 issuer, 1 recipient/sender, 2 third parties, 3 and 4 own transport, 9 no freight
  transp_modalidade integer not null default 1,
  transp_quantidade_volumes integer default 1,
  transp_numero_volumes varchar(50),
  transp_especie varchar(50),
  transp_marca varchar(50),
  transp_peso_liquido numeric(15, 3),
  transp_peso_bruto numeric(15, 3),
  transp_placa_numero varchar(8),
  transp_placa_uf varchar(2),
  transp_rntc varchar(20),
  primary key (id_nota_entrada),
  unique (id_nota_entrada, id_empresa),
  foreign key (id_fornecedor, id_empresa) references fornecedor (id_fornecedor, id_empresa),
  foreign key (id_transportador, id_empresa) references fornecedor (id_fornecedor, id_empresa)
);
alter sequence nota_entrada_id_nota_entrada_seq owned by nota_entrada.id_nota_entrada;
create index if not exists nota_entrada_entrada on nota_entrada (id_empresa, data_entrada, numero);
create index if not exists nota_entrada_emissao on nota_entrada (id_empresa, data_emissao);
create index if not exists nota_entrada_fornecedor
  on nota_entrada (id_empresa, id_fornecedor, numero);

create table if not exists nota_entrada_item (
  id_nota_entrada integer not null,
  id_empresa integer not null,
  item integer not null,
  tipo_item varchar(1) not null default 'M' check (tipo_item in ('M', 'C')),
  id_material integer,
  id_composicao integer,
  codigo_fornecedor varchar(60),
  descricao_fornecedor varchar(200),
  codigo_ean varchar(20),
  complemento_descricao varchar(200),
  ncm varchar(10),
  cest varchar(7),
  cfop varchar(4),
  unidade varchar(3) not null,
  quantidade numeric(15, 3) not null default 1,
  valor_unitario numeric(15, 4) not null default 0,
  valor_desconto numeric(15, 2) default 0,
  valor_frete numeric(15, 4) default 0,
  valor_seguro numeric(15, 4) default 0,
  valor_despesas numeric(15, 2) default 0,
  valor_total numeric(15, 2) default 0,
  peso_unitario_liquido numeric(15, 3) default 0,
  peso_unitario_bruto numeric(15, 3) default 0,
  cst integer,
  csosn integer,
  icms_aliq numeric(7, 2) default 0,
  icms_aliq_reducao numeric(7, 2) default 0,
  valor_base_icms numeric(15, 2) default 0,
  valor_icms numeric(15, 2) default 0,
  icms_aliq_sub numeric(7, 2) default 0,
  mvast numeric(7, 2) default 0,
  valor_base_icms_sub numeric(15, 2) default 0,
  valor_icms_sub numeric(15, 2) default 0,
  valor_icms_isento numeric(15, 2) default 0,
  valor_icms_nao_trib numeric(15, 2) default 0,
  tipo_ipi integer default 0,
  ipi_aliq numeric(7, 2) default 0,
  valor_base_ipi numeric(15, 2) default 0,
  valor_ipi numeric(15, 2) default 0,
  cst_pis integer,
  cst_cofins integer,
  pis_aliq numeric(7, 4) default 0,
  cofins_aliq numeric(7, 4) default 0,
  valor_base_pis_cofins numeric(15, 2) default 0,
  valor_pis numeric(15, 2) default 0,
  valor_cofins numeric(15, 2) default 0,
  serial varchar(100),
  numeracao varchar(100),
  margem numeric(15, 4),                         -- proposed at import, null when typed
  valor_venda numeric(15, 4),                    -- price set on the product at the launch
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, id_empresa, item),
  foreign key (id_nota_entrada, id_empresa) references nota_entrada (id_nota_entrada, id_empresa),
  foreign key (id_material, id_empresa) references materiais (mat_001, emp_001),
  foreign key (id_composicao, id_empresa) references composicao (id_composicao, id_empresa),
  check ((tipo_item = 'M' and id_composicao is null) or (tipo_item = 'C' and id_material is null))
);

create table if not exists nota_entrada_doc_referenciado (
  id_nota_entrada integer not null,
  id_empresa integer not null,
  item integer not null,
  tipo_doc varchar(3) not null check (tipo_doc in ('NFE', 'ECF')),
  chave_nfe varchar(100),                        -- NF-e, NFC-e or CF-e key
  numero_ecf integer,
  numero_cupom_ecf integer,                      -- COO
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, id_empresa, item),
  foreign key (id_nota_entrada, id_empresa) references nota_entrada (id_nota_entrada, id_empresa)
);

create table if not exists nota_entrada_duplicata (
  id_nota_entrada integer not null,
  id_empresa integer not null,
  item integer not null,
  numero_duplicata varchar(50) not null,
  data_vencimento date not null,
  valor numeric(15, 2) not null,
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, id_empresa, item),
  foreign key (id_nota_entrada, id_empresa) references nota_entrada (id_nota_entrada, id_empresa)
);
