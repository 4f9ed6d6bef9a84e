-- Indexes of the product lookups. Each expression is written exactly as the queries
-- write it, or the planner will not use it.

-- Trigrams serve the "contains" searches (like '%text%'), which no b-tree can.
create extension if not exists pg_trgm;

-- The point of sale looks a code up without its leading zeros, per company:
--   m.emp_001 = :emp and trim(leading '0' from m.mat_004) = :codigo
create index if not exists materiais_codigo_sem_zeros
  on materiais (emp_001, (trim(leading '0' from mat_004)));

-- The product list searches the upper-cased description or code from its beginning
-- (upper(col) like 'TEXT%'): pattern operators, so that the index serves like whatever
-- the database's collation.
create index if not exists materiais_descricao_prefixo
  on materiais (emp_001, upper(mat_003) text_pattern_ops);
create index if not exists materiais_codigo_prefixo
  on materiais (emp_001, upper(mat_004) text_pattern_ops);

-- ... or anywhere in it (upper(col) like '%TEXT%').
create index if not exists materiais_descricao_trigramas
  on materiais using gin (upper(mat_003) gin_trgm_ops);
create index if not exists materiais_codigo_trigramas
  on materiais using gin (upper(mat_004) gin_trgm_ops);
