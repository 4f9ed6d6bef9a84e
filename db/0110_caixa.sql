-- Cash sessions and their lines. A session is open (4) from its opening to its closing (1).

create table caixa (
  id_caixa integer not null,                  -- company's highest plus one
  id_empresa integer not null references empresas (emp_001),
  data_abertura timestamp not null default localtimestamp,
  hora_abertura time not null default localtime,
  valor_inicial numeric(15, 2) not null default 0,
  id_usuario integer,
  id_situacao integer not null default 4,
  periodo_abertura integer,                   -- 0 morning, 1 afternoon, 2 night
  terminal varchar(100),
  data_fechamento timestamp,
  hora_fechamento time,
  valor_total numeric(15, 2),                 -- fn_saldo_caixa at closing
  valor_informado_dinheiro numeric(15, 2),
  valor_informado_cartao numeric(15, 2),
  valor_informado_cheque numeric(15, 2),
  valor_informado_outros numeric(15, 2),
  valor_informado_fiado numeric(15, 2),
  periodo_fechamento integer,
  id_usuario_fechamento integer,
  observacao text,
  primary key (id_caixa, id_empresa)
);
create index caixa_aberto on caixa (id_empresa, id_situacao, terminal);

-- One line of a session: the opening amount (item 1), sale payments, supplies,
-- withdrawals and reversals. A line never changes; a correction is a further line.
-- Classification: 'V' sale, 'S' supply, 'R' withdrawal, 'C' other credit, 'D' other
-- debit, 'E' reversal of a sale line.
create table caixaitem (
  id_caixa integer not null,
  id_empresa integer not null,
  item integer not null,                      -- session's highest plus one
  tipo_movimento varchar(1) not null,         -- 'E' money in, 'S' money out
  valor numeric(15, 2) not null,
  data timestamp not null default localtimestamp,
  hora time not null default localtime,
  observacao text,
  id_formapgto integer,
  id_venda integer,
  item_encerravenda integer,
  id_encerravenda integer,
  classificacao varchar(1),
  antecipado boolean not null default false,
  id_usuario integer,
  id_cpagar integer,
  id_creceber integer,
  item_estornado integer,                     -- on a reversal: the line it reverses
  caixa_estornado integer,                    -- its session, when not this one (a sale
                                              -- cancelled after that session closed)
  primary key (id_caixa, id_empresa, item),
  foreign key (id_caixa, id_empresa) references caixa (id_caixa, id_empresa)
);
-- a line is reversed at most once, in its own session or in a later one
create unique index caixaitem_estornado
  on caixaitem (coalesce(caixa_estornado, id_caixa), id_empresa, item_estornado);
create index caixaitem_venda on caixaitem (id_venda, id_empresa);
create index caixaitem_encerravenda on caixaitem (id_encerravenda, id_empresa);
