% text = read_text(name): the bytes of a file as a char row ('' when empty);
% fails the running test when the file cannot be read.
function text = read_text(name)
  fid = fopen(name, 'r');
  if fid < 0
    error('check failed: cannot read %s', name);
  end
  text = fread(fid, Inf, '*char')';
  fclose(fid);
  if isempty(text)
    text = '';
  end
end
