-- The sale and its items, item options, closing and closing payments, shared by the point
-- of sale, the counter, the restaurant screens and the fiscal issuing.
--
-- Sale type ven_024: 'P' point of sale, 'B' counter, 'M' table, 'C' tab, 'D' delivery.
-- Sale state sit_001: 0 being typed, 1 closed and paid, 2 cancelled, 3 inactivated
-- delivery, 6 out with the driver, 8 open table/tab/delivery, 19 scheduled delivery,
-- 21 pre-closed (a counter sale on hold). Item state: 4 live, 2 cancelled.

create table venda (
  ven_001 integer not null,                   -- company's highest plus one
  emp_001 integer not null references empresas (emp_001),
  ven_029 integer,                            -- number shown to people
  ven_004 timestamp not null default localtimestamp,
  dat_001_1 timestamp,
  usu_001_1 integer,
  dat_001_2 timestamp,
  usu_001_2 integer,
  dat_001_3 timestamp,
  usu_001_3 integer,
  ven_024 varchar(1) not null check (ven_024 in ('P', 'B', 'M', 'C', 'D')),
  sit_001 integer not null default 0,
  ven_002 integer not null default 0,         -- made from a quote
  ven_023 varchar(1) not null default 'N',
  cli_001 integer,
  nome_cliente varchar(80),
  cpf_cliente varchar(20),                    -- CPF or CNPJ as typed, punctuation included
  id_vendedor integer,
  id_caixa_abertura integer,
  terminal_abertura varchar(100),
  b_taxa_entrega boolean not null default false,
  ven_027 varchar(200),                       -- observation; a cancellation appends its reason
  id_orcamento integer,
  ven_007 numeric(15, 2) not null default 0,  -- sale-level discounts
  ven_008 numeric(15, 2) not null default 0,  -- sale-level surcharges
  ven_009 numeric(15, 2) not null default 0,  -- items total + ven_008 - ven_007
  numero_cupom integer,
  ven_025 integer,                            -- table
  ven_026 integer,                            -- tab number
  nro_pessoas integer,
  nro_couvert_m integer,
  nro_couvert_f integer,
  tipofiscal varchar(4),                      -- 'NFCE', 'SAT', 'MFE', 'ECF'
  ven_038 varchar(44),                        -- access key
  ven_034 varchar(44),                        -- cancellation key
  nfce_contingencia boolean not null default false,
  nfce_contingencia_enviada boolean not null default false,
  -- restaurant
  id_garcom_abertura integer,
  valor_couvert_m numeric(15, 2),
  valor_couvert_f numeric(15, 2),
  id_entregador integer,
  data_saida timestamp,
  data_agendamento date,
  hora_agendamento time,
  ven_015 integer not null default 0,         -- 1 closed but the table awaits cleaning
  imprimir_prefechamento_mobile boolean not null default false,
  primary key (ven_001, emp_001)
);
create index venda_aberta_terminal on venda (emp_001, sit_001, terminal_abertura);

create table vendaitem (
  emp_001 integer not null,
  ven_001 integer not null,
  ite_001 integer not null,                   -- sale's highest plus one, cancelled included
  mat_001 integer not null,
  ite_002 numeric(15, 3) not null,            -- quantity
  ite_003 numeric(15, 2) not null default 0, -- unit price charged
  desconto numeric(15, 2) not null default 0,
  acrescimo numeric(15, 2) not null default 0,
  ite_005 numeric(15, 2) not null default 0, -- item total
  sit_001 integer not null default 4,
  id_usuario_cancelamento integer,
  ite_006 varchar(200),
  tamanho varchar(2),
  b_venda_tamanho boolean not null default false,
  item_fracionado integer,
  ite_008 varchar(1) not null default 'N',    -- printed on the production printer
  ite_011 varchar(1) not null default 'N',    -- queued for production printing
  ite_012 varchar(1) not null default 'N',    -- paid
  ite_013 integer not null default 0,         -- production printer sector 0 to 5
  quantidade_impressao numeric(15, 3) not null default 0,
  data_hora_lancamento timestamp not null default localtimestamp,
  -- restaurant
  justificativa_cancelamento varchar(200),
  gar_001 integer,                            -- waiter
  b_70pc_valor_unit boolean not null default false,
  numero_pedido integer,
  b_producao boolean not null default false,
  b_entregue boolean not null default false,
  primary key (emp_001, ven_001, ite_001),
  foreign key (ven_001, emp_001) references venda (ven_001, emp_001),
  foreign key (mat_001, emp_001) references materiais (mat_001, emp_001)
);

-- Add-ons chosen for an item; no key of its own (an add-on may be chosen twice).
create table vendaitemopcional (
  id_venda integer not null,
  id_empresa integer not null,
  id_vendaitem integer not null,
  id_opcional integer not null,
  foreign key (id_empresa, id_venda, id_vendaitem) references vendaitem (emp_001, ven_001, ite_001)
);
create index vendaitemopcional_item on vendaitemopcional (id_empresa, id_venda, id_vendaitem);

create table encerravenda (
  enc_001 integer not null,                   -- company's highest plus one
  emp_001 integer not null,
  ven_001 integer not null,
  cli_001 integer not null default 0,
  enc_002 timestamp not null default localtimestamp,
  enc_003 numeric(15, 2) not null,            -- value after discounts and surcharges
  for_001 integer,                            -- form of the first payment line with a value
  sit_001 integer not null default 1,         -- 2 when the sale is cancelled
  enc_006 numeric(15, 2) not null default 0,  -- surcharges
  enc_007 numeric(15, 2) not null default 0,  -- discounts
  ven_cpfconsum varchar(20),                  -- consumer CPF or CNPJ
  primary key (enc_001, emp_001),
  foreign key (ven_001, emp_001) references venda (ven_001, emp_001)
);
create index encerravenda_venda on encerravenda (ven_001, emp_001);

-- Payment lines of a closing; they go with their closing.
create table encerravendaitem (
  emp_001 integer not null,
  enc_001 integer not null,
  ite_001 integer not null,                   -- 1, 2, 3 in the order of the slots with a value
  ite_004 integer not null,
  ite_002 timestamp not null default localtimestamp,
  id_formapgto integer not null,
  ite_003 numeric(15, 2) not null,            -- amount kept: tendered less change
  troco_dinheiro numeric(15, 2) not null default 0,
  ite_005 numeric(15, 2) not null default 0,
  primary key (emp_001, enc_001, ite_001),
  foreign key (enc_001, emp_001) references encerravenda (enc_001, emp_001) on delete cascade,
  foreign key (id_formapgto, emp_001) references formapgto (for_001, emp_001)
);
