% X = bench_matrix(dataDir, name)
% Reads DATADIR/NAME.f64 as written by korvath_bench_export: the row and
% column counts as two uint64, then the entries as column-major doubles.
function X = bench_matrix(dataDir, name)
  path = fullfile(dataDir, [name '.f64']);
  fid = fopen(path, 'r', 'ieee-le');
  if fid < 0
    error('bench_matrix: cannot open %s', path);
  end
  shape = fread(fid, 2, 'uint64')';
  % Column by column into the final matrix: no transient copy of the whole
  % table, which would set the peak memory of a process that only loads it.
  X = zeros(shape);
  for j = 1:shape(2)
    [column, count] = fread(fid, shape(1), 'double');
    if count ~= shape(1)
      fclose(fid);
      error('bench_matrix: %s is truncated', path);
    end
    X(:, j) = column;
  end
  fclose(fid);
end
