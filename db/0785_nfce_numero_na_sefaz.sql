-- The NFC-e numbers the authority already holds under a key that is none of ours (the
-- counter behind the authority's, as after restoring an older backup): found when a send is
-- answered as a duplicate naming another key. Such a number is never given again and never
-- listed for voiding (the authority would refuse to void a number that holds a document), and
-- the fiscal console tells the shop its counter was behind.

create table if not exists nfce_numero_na_sefaz (
  id_empresa integer not null references empresas (emp_001),
  serie integer not null,
  numero integer not null,
  chave varchar(44) not null,  -- the key the authority named for the number
  registrado_em timestamp not null default localtimestamp,
  primary key (id_empresa, serie, numero)
);

create or replace function fn_proximo_numero_dfe(p_empresa integer, p_serie integer, p_coluna_contador text,
                                                 p_tabela_numeros text)
returns integer
language plpgsql volatile
as $$
declare
  v_contador integer;
  v_maior integer;
  v_livre integer;
  v_linhas integer;
  v_coluna text := lower(p_coluna_contador);
  v_tabela text := lower(p_tabela_numeros);
begin
  if v_coluna = 'numero_nfce' and v_tabela = 'nfce_emissao' then
    select coalesce(numero_nfce, 0) into v_contador from empresas where emp_001 = p_empresa for update;
    if not found then
      return null;
    end if;
    delete from nfce_numero_livre
     where id_empresa = p_empresa and serie = p_serie
       and numero = (select l.numero from nfce_numero_livre l
                      where l.id_empresa = p_empresa and l.serie = p_serie and not l.enviado
                        and not exists (select 1 from nfce_emissao e where e.id_empresa = p_empresa
                                          and e.serie = p_serie and e.numero = l.numero)
                        and not exists (select 1 from nfce_numero_na_sefaz s where s.id_empresa = p_empresa
                                          and s.serie = p_serie and s.numero = l.numero)
                      order by l.numero limit 1)
    returning numero into v_livre;
    if v_livre is not null then
      return v_livre;
    end if;
    select greatest(coalesce((select max(numero) from nfce_emissao where id_empresa = p_empresa and serie = p_serie), 0),
                    coalesce((select max(numero) from nfce_numero_livre where id_empresa = p_empresa and serie = p_serie), 0),
                    coalesce((select max(numero) from nfce_numero_na_sefaz where id_empresa = p_empresa and serie = p_serie), 0))
      into v_maior;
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

create or replace function fn_numeros_nfce_sem_documento(p_empresa integer, p_serie integer)
returns table (numero integer)
language sql stable
as $$
  with dados as (
    select numero from nfce_emissao where id_empresa = p_empresa and serie = p_serie
    union
    select numero from nfce_numero_livre where id_empresa = p_empresa and serie = p_serie
    union
    select numero from nfce_numero_na_sefaz where id_empresa = p_empresa and serie = p_serie
  ), limites as (
    select min(numero) as primeiro,
           greatest(max(numero), (select coalesce(numero_nfce, 0) from empresas
                                   where emp_001 = p_empresa and serie_nfce = p_serie)) as ultimo
      from dados
  )
  select n from limites, generate_series(limites.primeiro, limites.ultimo) as n
   where limites.primeiro is not null
     and not exists (select 1 from nfce_emissao e where e.id_empresa = p_empresa and e.serie = p_serie and e.numero = n)
     and not exists (select 1 from nfce_numero_na_sefaz s where s.id_empresa = p_empresa and s.serie = p_serie
                       and s.numero = n)
     and not exists (select 1 from nfce_faixa_inutilizada f where f.id_empresa = p_empresa and f.modelo = 65
                       and f.serie = p_serie and n between f.inicial and f.final)
   order by n
$$;
