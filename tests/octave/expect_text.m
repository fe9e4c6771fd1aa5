% expect_text(actual, expected, what): fails the running test, showing both
% texts, unless they are equal byte for byte.
function expect_text(actual, expected, what)
  if ~(strcmp(actual, expected) || (isempty(actual) && isempty(expected)))
    printf('--- %s: expected\n%s\n--- got\n%s\n---\n', what, expected, actual);
    error('check failed: %s: text differs', what);
  end
end
