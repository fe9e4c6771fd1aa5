% Run under an address-space limit in a fresh Octave: when the host's
% allocator runs out inside a module, the call ends with an error that says
% so and Octave goes on (it used to abort, losing the session).
1;

function expect_memory_error(name, call)
  try
    call();
  catch failure
    printf('%s: %s\n', name, failure.message);
    if isempty(regexp(failure.message, 'allocate|memory', 'once'))
      error('%s: the error does not say that memory ran out: %s', name, failure.message);
    end
    if strncmp(failure.message, [name ': ' name ':'], 2 * numel(name) + 3)
      error('%s: the module name stands twice in the message: %s', name, failure.message);
    end
    return;
  end
  error('%s: the call ran to its end under the limit', name);
end

rand('seed', 1);
C = ones(200, 50);
C(rand(200, 50) < 0.02) = 2;
expect_memory_error('Korvath', @() Korvath(C + (0:49) * 2, 0.01, 5, 1, 0));
expect_memory_error('Selbrin', @() Selbrin(ones(4.5e7, 4), 3, 2, 0));
% Still alive and still right.
[flags, ~, scores] = Selbrin([1; 1; 2], 1, 3, 0);
if ~isequal(flags, [0; 0; 1]) || abs(scores(3) - 1 / 3) > 1e-15
  error('Selbrin answers wrongly after running out of memory');
end
disp('Octave survived both');
