% expect(condition, what): fails the running test with `what` unless
% `condition` holds.
function expect(condition, what)
  if ~condition
    error('check failed: %s', what);
  end
end
