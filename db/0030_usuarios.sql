-- Users of the system: global to the database (no company column). Each row holds the
-- login, the salted hash of the password, a state and the permission and role flags.

create table usuarios (
  usu_001 integer primary key,            -- largest id plus one
  usu_002 varchar(30) not null,           -- name
  usu_003 varchar(30),                    -- login
  usu_004 text,                           -- password hash: "pbkdf2-sha256$<iterations>$<salt>$<hash>"
  usu_005 bytea,
  sit_001 integer not null default 4,     -- 4 active, 3 inactive
  usu_001_1 integer,
  dat_001_1 timestamp,
  usu_001_2 integer,
  dat_001_2 timestamp,
  usu_001_3 integer,
  dat_001_3 timestamp,                    -- set: cancelled, bars the login

  -- "Acesso às Vendas"
  b_acesso_venda_balcao boolean not null default false,
  b_acesso_venda_comanda boolean not null default false,
  b_acesso_venda_delivery boolean not null default false,
  b_acesso_venda_mesa boolean not null default false,
  b_acesso_venda_pdv boolean not null default false,
  b_acesso_venda_touch boolean not null default false,
  b_acesso_venda_cnoturna boolean not null default false,
  -- "Funções"
  b_funcao_garcom boolean not null default false,
  b_funcao_entregador boolean not null default false,
  b_funcao_vendedor boolean not null default false,
  -- "Sistema"
  b_acesso_caixa boolean not null default false,
  b_alteracao_estoque boolean not null default false,
  b_acesso_produtos boolean not null default false,
  b_acesso_clientes boolean not null default false,
  b_acesso_usuarios boolean not null default false,
  b_acesso_configuracao boolean not null default false,
  b_acesso_cpagar_creceber boolean not null default false,
  b_acesso_mov_caixa boolean not null default false,
  b_acesso_abertura_caixa boolean not null default false,
  b_acesso_devolucao boolean not null default false,
  b_acesso_promocao boolean not null default false,
  b_acesso_nfe boolean not null default false,
  b_permite_acesso_orcamento boolean not null default false,
  b_permite_transferencia_estoque boolean not null default false,
  -- "Mesa / Comanda"
  b_reabrir_mesa_comanda boolean not null default false,
  b_transferencia_mesa boolean not null default false,
  b_permite_transferencia_item boolean not null default false,
  b_permite_fechamento_mesa_comanda boolean not null default false,
  b_permite_prefechamento_mesa_comanda boolean not null default false,
  b_cancelamento_mesa boolean not null default false,
  b_permite_juntar_mesa_comanda boolean not null default false,
  b_permite_pag_antecipado_mesa_comanda boolean not null default false,
  b_permite_quantidade_mesa_comanda boolean not null default false,
  b_permite_desconto_item_mesa_comanda boolean not null default false,
  -- "Vendas"
  b_cancelamento_delivery boolean not null default false,
  b_cancelamento_pdv boolean not null default false,
  b_cancelamento_balcao boolean not null default false,
  b_alteracao_precou_venda boolean not null default false,
  b_libera_venda_conta_atraso boolean not null default false,
  -- "Perfil"
  b_perfil_administrador boolean not null default false
);

-- A login belongs to one user whatever the case or surrounding blanks; the login and the
-- identify dialog look users up by this same expression.
create unique index usuarios_login_unico on usuarios (upper(trim(usu_003)))
  where trim(usu_003) <> '';

-- One cash session for every terminal of the company instead of one per terminal.
alter table empresas add column b_pdv_coletivo boolean not null default false;
