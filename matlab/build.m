function build(outdir)
%BUILD  Builds the Korvath and Selbrin MEX files with this host's own mex.
%   build          builds both into the folder of this file, beside the help
%                  files Korvath.m and Selbrin.m: addpath that folder and
%                  call Korvath(...) and Selbrin(...).
%   build(OUTDIR)  builds both into OUTDIR (created if missing).
%
%   Runs unchanged under GNU Octave (its mex is mkoctfile --mex) and MATLAB
%   on Linux or macOS (gcc or clang). The sources are every .cc file of the
%   module's folders, test files excepted. Both hosts get hidden symbol
%   visibility, so that mexFunction is the only export; Octave also gets a
%   version script and a static C++ runtime, so that the module's own
%   allocator serves every allocation inside it (MATLAB's mex brings its own
%   export map).

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
if nargin < 1 || isempty(outdir)
  outdir = here;
end
if ~exist(outdir, 'dir')
  mkdir(outdir);
end

common = {fullfile(root, 'host', 'call_boundary.cc'), ...
          fullfile(root, 'host', 'data_matrix.cc'), ...
          fullfile(root, 'host', 'scalar_input.cc'), ...
          fullfile(root, 'host', 'module_allocator.cc'), ...
          fullfile(root, 'runlog', 'run_log.cc')};

modules = struct('name', {'Korvath', 'Selbrin'}, ...
                 'folders', {{fullfile('itemsets', 'gateway'), ...
                              fullfile('itemsets', 'mining'), ...
                              fullfile('itemsets', 'scoring')}, ...
                             {'entropy'}}, ...
                 'flags', {'', ' -ffp-contract=off'});
% Selbrin's flags hang on the last bits of its entropies: no fused
% multiply-add may change them.

for m = 1:numel(modules)
  sources = [common, module_sources(root, modules(m).folders)];
  fprintf('Building %s from %d sources into %s\n', modules(m).name, ...
          numel(sources), outdir);
  if exist('OCTAVE_VERSION', 'builtin')
    build_for_octave(root, outdir, modules(m), sources);
  else
    build_for_matlab(root, outdir, modules(m), sources);
  end
end
end

function sources = module_sources(root, folders)
sources = {};
for f = 1:numel(folders)
  listing = dir(fullfile(root, folders{f}, '*.cc'));
  names = sort({listing.name});
  for i = 1:numel(names)
    if isempty(strfind(names{i}, '_test')) && isempty(strfind(names{i}, '_benchmark'))
      sources{end + 1} = fullfile(root, folders{f}, names{i}); %#ok<AGROW>
    end
  end
end
end

function build_for_octave(root, outdir, module, sources)
% Octave's mex takes compiler flags from the environment only.
saved = getenv('CXXFLAGS');
setenv('CXXFLAGS', [strtrim(mkoctfile('-p', 'CXXFLAGS')), ...
                    ' -std=c++17 -fvisibility=hidden -fvisibility-inlines-hidden', ...
                    module.flags]);
try
  mex('-O2', '-DKORVATH_HOST_OCTAVE', ['-I', root], ...
      '-static-libstdc++', '-static-libgcc', ...
      ['-Wl,--version-script=', fullfile(root, 'host', 'mex_exports.map')], ...
      '-output', fullfile(outdir, module.name), sources{:});
catch failure
  restore_cxxflags(saved);
  rethrow(failure);
end
restore_cxxflags(saved);
end

function restore_cxxflags(saved)
if isempty(saved)
  unsetenv('CXXFLAGS');
else
  setenv('CXXFLAGS', saved);
end
end

function build_for_matlab(root, outdir, module, sources)
args = {'-R2018a', '-O', '-DKORVATH_HOST_MATLAB', ['-I', root], ...
        '-outdir', outdir, '-output', module.name, ...
        ['CXXFLAGS=$CXXFLAGS -std=c++17 -fvisibility=hidden ', ...
         '-fvisibility-inlines-hidden', module.flags]};
if isunix && ~ismac
  args{end + 1} = 'LDFLAGS=$LDFLAGS -static-libstdc++ -static-libgcc';
end
mex(args{:}, sources{:});
end
