-- Reference tables of the products' tax classification, shared by every company, with
-- the codes of the national tables that a new installation needs.

create table origem_mercadoria (
  orm_codigo integer primary key,
  orm_descricao varchar(200) not null
);
insert into origem_mercadoria values
  (0, 'Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8'),
  (1, 'Estrangeira - Importação direta, exceto a indicada no código 6'),
  (2, 'Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7'),
  (3, 'Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% e inferior ou igual a 70%'),
  (4, 'Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos'),
  (5, 'Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%'),
  (6, 'Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX e gás natural'),
  (7, 'Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX e gás natural'),
  (8, 'Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%');

create table cst_icms (
  icm_codigo integer primary key,
  icm_descricao varchar(200) not null
);
insert into cst_icms values
  (0, 'Tributada integralmente'),
  (10, 'Tributada e com cobrança do ICMS por substituição tributária'),
  (20, 'Com redução de base de cálculo'),
  (30, 'Isenta ou não tributada e com cobrança do ICMS por substituição tributária'),
  (40, 'Isenta'),
  (41, 'Não tributada'),
  (50, 'Suspensão'),
  (51, 'Diferimento'),
  (60, 'ICMS cobrado anteriormente por substituição tributária'),
  (70, 'Com redução de base de cálculo e cobrança do ICMS por substituição tributária'),
  (90, 'Outras');

create table csosn_icms (
  cso_codigo integer primary key,
  cso_descricao varchar(200) not null
);
insert into csosn_icms values
  (101, 'Tributada pelo Simples Nacional com permissão de crédito'),
  (102, 'Tributada pelo Simples Nacional sem permissão de crédito'),
  (103, 'Isenção do ICMS no Simples Nacional para faixa de receita bruta'),
  (201, 'Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária'),
  (202, 'Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária'),
  (203, 'Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição tributária'),
  (300, 'Imune'),
  (400, 'Não tributada pelo Simples Nacional'),
  (500, 'ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação'),
  (900, 'Outros');

-- PIS and COFINS share the codes of their tax situations.
create table cst_pis (
  pis_codigo integer primary key,
  pis_descricao varchar(200) not null
);
create table cst_cofins (
  cof_codigo integer primary key,
  cof_descricao varchar(200) not null
);
insert into cst_pis values
  (1, 'Operação Tributável com Alíquota Básica'),
  (2, 'Operação Tributável com Alíquota Diferenciada'),
  (3, 'Operação Tributável com Alíquota por Unidade de Medida de Produto'),
  (4, 'Operação Tributável Monofásica - Revenda a Alíquota Zero'),
  (5, 'Operação Tributável por Substituição Tributária'),
  (6, 'Operação Tributável a Alíquota Zero'),
  (7, 'Operação Isenta da Contribuição'),
  (8, 'Operação sem Incidência da Contribuição'),
  (9, 'Operação com Suspensão da Contribuição'),
  (49, 'Outras Operações de Saída'),
  (50, 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno'),
  (51, 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não Tributada no Mercado Interno'),
  (52, 'Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação'),
  (53, 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno'),
  (54, 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação'),
  (55, 'Operação com Direito a Crédito - Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação'),
  (56, 'Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação'),
  (60, 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno'),
  (61, 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno'),
  (62, 'Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação'),
  (63, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno'),
  (64, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação'),
  (65, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação'),
  (66, 'Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno, e de Exportação'),
  (67, 'Crédito Presumido - Outras Operações'),
  (70, 'Operação de Aquisição sem Direito a Crédito'),
  (71, 'Operação de Aquisição com Isenção'),
  (72, 'Operação de Aquisição com Suspensão'),
  (73, 'Operação de Aquisição a Alíquota Zero'),
  (74, 'Operação de Aquisição sem Incidência da Contribuição'),
  (75, 'Operação de Aquisição por Substituição Tributária'),
  (98, 'Outras Operações de Entrada'),
  (99, 'Outras Operações');
insert into cst_cofins select pis_codigo, pis_descricao from cst_pis;

-- The codes of operations most used by shops and restaurants; others are added by hand.
create table cfop (
  cfop_codigo varchar(4) primary key check (cfop_codigo ~ '^[1-7][0-9]{3}$'),
  cfop_descricao varchar(300) not null
);
insert into cfop values
  ('1102', 'Compra para comercialização'),
  ('1201', 'Devolução de venda de produção do estabelecimento'),
  ('1202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros'),
  ('1403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária'),
  ('1411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária'),
  ('1915', 'Entrada de mercadoria ou bem recebido para conserto ou reparo'),
  ('1916', 'Retorno de mercadoria ou bem remetido para conserto ou reparo'),
  ('1949', 'Outra entrada de mercadoria ou prestação de serviço não especificada'),
  ('2102', 'Compra para comercialização'),
  ('2201', 'Devolução de venda de produção do estabelecimento'),
  ('2202', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros'),
  ('2403', 'Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária'),
  ('2411', 'Devolução de venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária'),
  ('2915', 'Entrada de mercadoria ou bem recebido para conserto ou reparo'),
  ('2916', 'Retorno de mercadoria ou bem remetido para conserto ou reparo'),
  ('2949', 'Outra entrada de mercadoria ou prestação de serviço não especificada'),
  ('5101', 'Venda de produção do estabelecimento'),
  ('5102', 'Venda de mercadoria adquirida ou recebida de terceiros'),
  ('5103', 'Venda de produção do estabelecimento, efetuada fora do estabelecimento'),
  ('5104', 'Venda de mercadoria adquirida ou recebida de terceiros, efetuada fora do estabelecimento'),
  ('5201', 'Devolução de compra para industrialização ou produção rural'),
  ('5202', 'Devolução de compra para comercialização'),
  ('5401', 'Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição tributária, na condição de contribuinte substituto'),
  ('5403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto'),
  ('5405', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído'),
  ('5411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária'),
  ('5656', 'Venda de combustível ou lubrificante adquirido ou recebido de terceiros, destinado a consumidor ou usuário final'),
  ('5910', 'Remessa em bonificação, doação ou brinde'),
  ('5915', 'Remessa de mercadoria ou bem para conserto ou reparo'),
  ('5916', 'Retorno de mercadoria ou bem recebido para conserto ou reparo'),
  ('5929', 'Lançamento efetuado em decorrência de emissão de documento fiscal relativo a operação ou prestação também registrada em equipamento Emissor de Cupom Fiscal - ECF'),
  ('5933', 'Prestação de serviço tributado pelo ISSQN'),
  ('5949', 'Outra saída de mercadoria ou prestação de serviço não especificado'),
  ('6101', 'Venda de produção do estabelecimento'),
  ('6102', 'Venda de mercadoria adquirida ou recebida de terceiros'),
  ('6108', 'Venda de mercadoria adquirida ou recebida de terceiros, destinada a não contribuinte'),
  ('6201', 'Devolução de compra para industrialização ou produção rural'),
  ('6202', 'Devolução de compra para comercialização'),
  ('6401', 'Venda de produção do estabelecimento em operação com produto sujeito ao regime de substituição tributária, na condição de contribuinte substituto'),
  ('6403', 'Venda de mercadoria adquirida ou recebida de terceiros em operação com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituto'),
  ('6404', 'Venda de mercadoria sujeita ao regime de substituição tributária, cujo imposto já tenha sido retido anteriormente'),
  ('6411', 'Devolução de compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária'),
  ('6910', 'Remessa em bonificação, doação ou brinde'),
  ('6915', 'Remessa de mercadoria ou bem para conserto ou reparo'),
  ('6916', 'Retorno de mercadoria ou bem recebido para conserto ou reparo'),
  ('6949', 'Outra saída de mercadoria ou prestação de serviço não especificado');

-- Codes of the tax substitution regime (CEST) and the NCM codes they apply to.
create table cest (
  cest_codigo varchar(7) not null check (cest_codigo ~ '^[0-9]{7}$'),
  ncm_codigo varchar(10) not null,
  cest_descricao text,
  primary key (cest_codigo, ncm_codigo)
);
create index cest_ncm on cest (ncm_codigo);

-- The company's tax regime (code CRT of the fiscal documents).
create table regime_tributario (
  crt_codigo integer primary key,
  crt_descricao varchar(100) not null
);
insert into regime_tributario values
  (1, 'Simples Nacional'),
  (2, 'Simples Nacional - excesso de sublimite de receita bruta'),
  (3, 'Regime Normal'),
  (4, 'Simples Nacional - Microempreendedor Individual (MEI)');
