% Loading and clearing the MEX files again and again keeps no memory: the
% C++ runtime inside each module gives its exception pool back when the host
% unloads it. 200 reloads of both modules would otherwise add about 28 MB to
% the data segment.
1;

function kb = data_segment_kb()
  status = fileread('/proc/self/status');
  kb = str2double(regexp(status, 'VmData:\s*(\d+)', 'tokens', 'once'){1});
end

X = [1 2; 1 2; 3 4];
Korvath(X, 0.5, 1, 1, 0);
Selbrin(X, 1, 3, 0);
clear Korvath Selbrin;
before = data_segment_kb();
for i = 1:200
  Korvath(X, 0.5, 1, 1, 0);
  Selbrin(X, 1, 3, 0);
  clear Korvath Selbrin;
end
growth = data_segment_kb() - before;
printf('data segment growth after 200 reloads: %d kB\n', growth);
if growth > 4096
  error('reloading the modules kept %d kB', growth);
end
