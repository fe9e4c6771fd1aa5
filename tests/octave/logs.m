% names = logs(pattern): the current folder's files matching `pattern`
% (the run logs), sorted by name.
function names = logs(pattern)
  found = dir(pattern);
  names = sort({found.name});
end
