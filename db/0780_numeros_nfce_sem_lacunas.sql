-- No NFC-e number left unused without anyone being told.
--
-- An attempt deleted before its document ever left gives its number back: the next closing
-- of the company and series takes the lowest such number first. An attempt that was sent and
-- then refused keeps its number out of use for good (the authority saw it), and so does a
-- number taken out for a voiding. The voided ranges are kept, so that the fiscal console
-- lists only the numbers of the series that hold no document and were not voided.

create table if not exists nfce_numero_livre (
  id_empresa integer not null references empresas (emp_001),
  serie integer not null,
  numero integer not null,
  -- true: the document left with this number (refused) or a voiding holds it; never given again
  enviado boolean not null,
  primary key (id_empresa, serie, numero)
);

create table if not exists nfce_faixa_inutilizada (
  id_empresa integer not null references empresas (emp_001),
  modelo integer not null,
  serie integer not null,
  inicial integer not null,
  final integer not null,
  inutilizada_em timestamp not null default localtimestamp,
  check (inicial <= final)
);
create index if not exists nfce_faixa_inutilizada_serie on nfce_faixa_inutilizada (id_empresa, modelo, serie);

-- The next number of a fiscal document kind and series: the company's counter row locked
-- (the queue of every terminal numbering that kind), then, for the NFC-e, the lowest number
-- given back by an attempt that never left; else the greatest of the counter and the numbers
-- given out (those kept out of use among them), plus one. Null when the company does not
-- exist. The counter column and the numbers' table are the program's own names, checked
-- against the schema before the call, and quoted here.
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
                      order by l.numero limit 1)
    returning numero into v_livre;
    if v_livre is not null then
      return v_livre;
    end if;
    select greatest(coalesce((select max(numero) from nfce_emissao where id_empresa = p_empresa and serie = p_serie), 0),
                    coalesce((select max(numero) from nfce_numero_livre where id_empresa = p_empresa and serie = p_serie), 0))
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

-- The numbers of an NFC-e series that hold no document and were not voided, between the
-- first and the last number the system gave out (the company's counter included): each one
-- must be voided with the authority, or is taken by the next closing when it was given back.
create or replace function fn_numeros_nfce_sem_documento(p_empresa integer, p_serie integer)
returns table (numero integer)
language sql stable
as $$
  with dados as (
    select numero from nfce_emissao where id_empresa = p_empresa and serie = p_serie
    union
    select numero from nfce_numero_livre where id_empresa = p_empresa and serie = p_serie
  ), limites as (
    select min(numero) as primeiro,
           greatest(max(numero), (select coalesce(numero_nfce, 0) from empresas
                                   where emp_001 = p_empresa and serie_nfce = p_serie)) as ultimo
      from dados
  )
  select n from limites, generate_series(limites.primeiro, limites.ultimo) as n
   where limites.primeiro is not null
     and not exists (select 1 from nfce_emissao e where e.id_empresa = p_empresa and e.serie = p_serie and e.numero = n)
     and not exists (select 1 from nfce_faixa_inutilizada f where f.id_empresa = p_empresa and f.modelo = 65
                       and f.serie = p_serie and n between f.inicial and f.final)
   order by n
$$;
