-- Server functions that let the closing of a sale and its NFC-e write in fewer round trips,
-- each doing in one call what the program did in several statements, in the same order and
-- under the same locks. Where a lock is taken before a maximum is read, the read is a
-- statement of its own after it, so it sees what the previous holder committed.

-- The next line number of a cash session, under the lock that queues the terminals posting
-- into the same session (the key the program has always taken for it).
create or replace function fn_proximo_item_caixa(p_empresa integer, p_caixa integer)
returns integer
language plpgsql volatile
as $$
declare
  v_item integer;
begin
  perform pg_advisory_xact_lock(hashtext('caixaitem:' || p_empresa::text), p_caixa);
  select coalesce(max(item), 0) + 1 into v_item
    from caixaitem where id_caixa = p_caixa and id_empresa = p_empresa;
  return v_item;
end
$$;

-- The taxes of a sale's live items as its fiscal document carried them, item i of the arrays
-- being the i-th live item of the sale in item order. A reduction left null keeps the
-- product's own.
create or replace function fn_grava_impostos_itens_venda(
  p_venda integer, p_empresa integer, p_origem integer[], p_cst integer[], p_csosn integer[], p_picms numeric[],
  p_vicms numeric[], p_pis integer[], p_ppis numeric[], p_vpis numeric[], p_cofins integer[], p_pcofins numeric[],
  p_vcofins numeric[], p_cfop varchar[], p_redbc numeric[], p_redbcst numeric[])
returns void
language plpgsql volatile
as $$
begin
  update vendaitem i set orm_codigo = t.origem, cst_consumidor = t.cst, cso_codigo = t.csosn,
         icms_perc = t.picms, icms_valor = t.vicms, pis_codigo_saida = t.pis, pis_perc = t.ppis,
         pis_valor = t.vpis, cof_codigo_saida = t.cofins, cofins_perc = t.pcofins, cofins_valor = t.vcofins,
         mod_codigo = 0, cfop_consumidor = t.cfop,
         redbasecalcicms = case when t.redbc is null then m.redbasecalcicms else t.redbc end,
         redbasecalcst = case when t.redbcst is null then m.redbasecalcst else t.redbcst end
    from unnest(p_origem, p_cst, p_csosn, p_picms, p_vicms, p_pis, p_ppis, p_vpis, p_cofins, p_pcofins, p_vcofins,
                p_cfop, p_redbc, p_redbcst)
         with ordinality as t(origem, cst, csosn, picms, vicms, pis, ppis, vpis, cofins, pcofins, vcofins,
                              cfop, redbc, redbcst, n),
         (select ite_001, row_number() over (order by ite_001) as n from vendaitem
           where ven_001 = p_venda and emp_001 = p_empresa and sit_001 not in (0, 1, 2, 3)) k,
         materiais m
   where k.n = t.n and i.ven_001 = p_venda and i.emp_001 = p_empresa and i.ite_001 = k.ite_001
     and m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001;
end
$$;

-- The sale rows of an issued NFC-e, all or nothing, in the order the rows have always been
-- taken: the company's counter raised to the number, the sale, its closing, the items'
-- taxes (when given), the payment lines' fiscal kinds, and the record of the attempt marked
-- as written.
create or replace function fn_grava_venda_nfce(
  p_empresa integer, p_venda integer, p_numero integer, p_chave varchar, p_emissao timestamp,
  p_contingencia boolean, p_crt integer,
  p_origem integer[], p_cst integer[], p_csosn integer[], p_picms numeric[],
  p_vicms numeric[], p_pis integer[], p_ppis numeric[], p_vpis numeric[], p_cofins integer[], p_pcofins numeric[],
  p_vcofins numeric[], p_cfop varchar[], p_redbc numeric[], p_redbcst numeric[])
returns void
language plpgsql volatile
as $$
begin
  update empresas set numero_nfce = greatest(coalesce(numero_nfce, 0), p_numero) where emp_001 = p_empresa;
  update venda set ven_036 = '', ven_038 = p_chave, ven_037 = p_emissao, numero_cupom = p_numero,
         nfce_contingencia = p_contingencia, pdv_codigo = 1, crt_codigo = p_crt, tipofiscal = 'NFCE'
   where ven_001 = p_venda and emp_001 = p_empresa;
  update encerravenda set ven_satstatus = 23 where ven_001 = p_venda and emp_001 = p_empresa;
  if coalesce(cardinality(p_origem), 0) > 0 then
    perform fn_grava_impostos_itens_venda(p_venda, p_empresa, p_origem, p_cst, p_csosn, p_picms, p_vicms, p_pis,
                                          p_ppis, p_vpis, p_cofins, p_pcofins, p_vcofins, p_cfop, p_redbc, p_redbcst);
  end if;
  update encerravendaitem p set sfi_codigo = f.sfi_codigo from formapgto f
   where f.emp_001 = p.emp_001 and f.for_001 = p.id_formapgto and p.emp_001 = p_empresa
     and p.enc_001 = (select max(enc_001) from encerravenda where ven_001 = p_venda and emp_001 = p_empresa);
  update nfce_emissao set gravada = true where id_empresa = p_empresa and id_venda = p_venda;
end
$$;

-- A closing's first step: the sale row locked, then whether a closing of it already exists,
-- read in a statement of its own after the lock (so it sees what the holder we waited for
-- committed). No row when the sale does not exist.
create or replace function fn_trava_venda_fechamento(p_venda integer, p_empresa integer)
returns table (situacao integer, encerrada boolean)
language plpgsql volatile
as $$
begin
  select v.sit_001 into situacao from venda v where v.ven_001 = p_venda and v.emp_001 = p_empresa for update;
  if not found then
    return;
  end if;
  encerrada := exists (select 1 from encerravenda e where e.ven_001 = p_venda and e.emp_001 = p_empresa);
  return next;
end
$$;

-- The keys a sale on the point of sale draws (its key, its receipt number, its closing's
-- key) and the NFC-e number read their maximum in static statements, whose plans the
-- session keeps; any other table goes through the dynamic statement, planned at each call.
create or replace function fn_novo_id_travado(p_tabela text, p_chave text, p_coluna_empresa text, p_empresa integer)
returns integer
language plpgsql volatile
as $$
declare
  v_id integer;
  v_tabela text := lower(p_tabela);
  v_chave text := lower(p_chave);
  v_coluna text := lower(p_coluna_empresa);
begin
  perform pg_advisory_xact_lock(hashtext(v_tabela), p_empresa);
  if v_tabela = 'venda' and v_chave = 'ven_001' and v_coluna = 'emp_001' then
    select coalesce(max(ven_001), 0) + 1 into v_id from venda where emp_001 = p_empresa;
  elsif v_tabela = 'venda' and v_chave = 'numero_cupom' and v_coluna = 'emp_001' then
    select coalesce(max(numero_cupom), 0) + 1 into v_id from venda where emp_001 = p_empresa;
  elsif v_tabela = 'encerravenda' and v_chave = 'enc_001' and v_coluna = 'emp_001' then
    select coalesce(max(enc_001), 0) + 1 into v_id from encerravenda where emp_001 = p_empresa;
  else
    execute format('select coalesce(max(%I), 0) + 1 from %I where %I = $1', v_chave, v_tabela, v_coluna)
      into v_id using p_empresa;
  end if;
  return v_id;
end
$$;

-- The next number of a fiscal document kind and series: the company's counter row locked
-- (the queue of every terminal numbering that kind), then the highest number given out read;
-- the greater of the two plus one. Null when the company does not exist. The counter column
-- and the numbers' table are the program's own names, checked against the schema before the
-- call, and quoted here.
create or replace function fn_proximo_numero_dfe(p_empresa integer, p_serie integer, p_coluna_contador text,
                                                 p_tabela_numeros text)
returns integer
language plpgsql volatile
as $$
declare
  v_contador integer;
  v_maior integer;
  v_linhas integer;
  v_coluna text := lower(p_coluna_contador);
  v_tabela text := lower(p_tabela_numeros);
begin
  if v_coluna = 'numero_nfce' and v_tabela = 'nfce_emissao' then
    select coalesce(numero_nfce, 0) into v_contador from empresas where emp_001 = p_empresa for update;
    if not found then
      return null;
    end if;
    select coalesce(max(numero), 0) into v_maior from nfce_emissao where id_empresa = p_empresa and serie = p_serie;
    return greatest(v_contador, v_maior) + 1;
  end if;
  execute format('select coalesce(%I, 0) from empresas where emp_001 = $1 for update', v_coluna)
    into v_contador using p_empresa;
  get diagnostics v_linhas = row_count;
  if v_linhas = 0 then
    return null;
  end if;
  execute format('select coalesce(max(numero), 0) from %I where id_empresa = $1 and serie = $2', v_tabela)
    into v_maior using p_empresa, p_serie;
  return greatest(v_contador, v_maior) + 1;
end
$$;
