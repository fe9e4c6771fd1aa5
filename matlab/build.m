function build(outdir)
%BUILD  Builds the Korvath and Selbrin MEX files with this host's own mex.
%   build          builds both into the folder of this file, beside the help
%                  files Korvath.m and Selbrin.m: addpath that folder and
%                  call Korvath(...) and Selbrin(...).
%   build(OUTDIR)  builds both into OUTDIR (created if missing) and copies
%                  the help files beside them there.
%
%   build.m stays in the matlab folder of the source tree: it compiles the
%   tree's sources, and says so when cmake/sources.txt or a source it lists
%   is not where it should be.
%
%   Runs unchanged under GNU Octave (its mex is mkoctfile --mex) and MATLAB
%   on Linux or macOS (gcc or clang) and on Windows (MinGW-w64). The sources
%   of each MEX file are its section of cmake/sources.txt, the list CMake
%   builds from too. Both hosts get hidden symbol visibility, so that
%   mexFunction is the only export (with MATLAB, also the API version stamp
%   its mex adds); Octave also gets a version script, and both a static C++
%   runtime where the platform allows it, so that the module's own allocator
%   serves every allocation inside it (MATLAB's mex brings its own export
%   map).

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
list = fullfile(root, 'cmake', 'sources.txt');
if ~exist(list, 'file')
  error('build:notInTree', ['build.m builds from the source tree it sits in, but %s ', ...
        'is not there: run the build.m of the matlab folder of a complete ', ...
        'Korvath source tree (this one is %s)'], list, fullfile(here, 'build.m'));
end
if nargin < 1 || isempty(outdir)
  outdir = here;
end
if ~exist(outdir, 'dir')
  mkdir(outdir);
end

modules = struct('name', {'Korvath', 'Selbrin'}, ...
                 'flags', {'', ' -ffp-contract=off'});
% Selbrin's flags hang on the last bits of its entropies: no fused
% multiply-add may change them.
sections = read_source_list(list);

% help NAME prints the comment-only NAME.m that sits beside NAME.mex, so a
% build elsewhere takes the help files along.
elsewhere = ~strcmp(full_path(outdir), full_path(here));
for m = 1:numel(modules)
  sources = section_sources(root, sections, modules(m).name);
  missing = sources(cellfun(@(file) ~exist(file, 'file'), sources));
  if ~isempty(missing)
    error('build:missingSource', 'cmake/sources.txt lists %s, which is not in the tree %s', ...
          missing{1}, root);
  end
  fprintf('Building %s from %d sources into %s\n', modules(m).name, ...
          numel(sources), outdir);
  if exist('OCTAVE_VERSION', 'builtin')
    build_for_octave(root, outdir, modules(m), sources);
  else
    build_for_matlab(root, outdir, modules(m), sources);
  end
  if elsewhere
    help_file = fullfile(here, [modules(m).name, '.m']);
    [copied, message] = copyfile(help_file, outdir);
    if ~copied
      error('build:helpFile', 'could not copy the help file %s into %s: %s', ...
            help_file, outdir, message);
    end
  end
end
end

function path = full_path(folder)
% The folder's absolute name, as the host resolves it (links included).
saved = pwd();
cd(folder);
path = pwd();
cd(saved);
end

function sections = read_source_list(path)
% The sections of the list: a struct of cell arrays of lines, by name.
text = fileread(path);
lines = regexp(text, '\r?\n', 'split');
sections = struct();
current = '';
for i = 1:numel(lines)
  line = strtrim(lines{i});
  if isempty(line) || line(1) == '#'
    continue;
  end
  name = regexp(line, '^\[(.+)\]$', 'tokens', 'once');
  if ~isempty(name)
    current = name{1};
    sections.(current) = {};
  elseif ~isempty(current)
    sections.(current){end + 1} = line;
  end
end
end

function sources = section_sources(root, sections, name)
% The section's files as full paths, "@other" sections taken in.
if ~isfield(sections, name)
  error('build:sources', 'cmake/sources.txt has no section [%s]', name);
end
sources = {};
entries = sections.(name);
for i = 1:numel(entries)
  if entries{i}(1) == '@'
    sources = [sources, section_sources(root, sections, entries{i}(2:end))]; %#ok<AGROW>
  else
    parts = strsplit(entries{i}, '/');
    sources{end + 1} = fullfile(root, parts{:}); %#ok<AGROW>
  end
end
end

function build_for_octave(root, outdir, module, sources)
% Octave's mex takes compiler flags from the environment only.
saved = getenv('CXXFLAGS');
setenv('CXXFLAGS', [strtrim(mkoctfile('-p', 'CXXFLAGS')), ...
                    ' -std=c++17 -fvisibility=hidden -fvisibility-inlines-hidden', ...
                    module.flags]);
% A PE file (Octave for Windows, MinGW-w64) has no version script.
link = {'-static-libstdc++'};
if ~ispc
  link{end + 1} = ['-Wl,--version-script=', fullfile(root, 'host', 'mex_exports.map')];
end
try
  mex('-O2', '-DKORVATH_HOST_OCTAVE', ['-I', root], link{:}, ...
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
% MATLAB's mex compiles and exports its API version stamp
% (mexfilerequiredapiversion) beside mexFunction on every platform, with an
% export list of its own (a version script on Linux, an exported symbols
% list on macOS, a .def file with MinGW-w64 on Windows): no second one is
% passed here. The C++ runtime goes into the module where the platform
% allows it, so that the module's allocator serves every allocation.
args = {'-R2018a', '-O', '-DKORVATH_HOST_MATLAB', ['-I', root], ...
        '-outdir', outdir, '-output', module.name, ...
        ['CXXFLAGS=$CXXFLAGS -std=c++17 -fvisibility=hidden ', ...
         '-fvisibility-inlines-hidden', module.flags]};
if ispc
  % MinGW-w64 (MATLAB's supported GCC on Windows; MSVC is not supported):
  % libstdc++, libgcc and winpthread inside the module, so that it needs
  % no MinGW DLL at run time.
  args{end + 1} = 'LDFLAGS=$LDFLAGS -static';
elseif isunix && ~ismac
  args{end + 1} = 'LDFLAGS=$LDFLAGS -static-libstdc++';
end
% macOS: the C++ runtime is the system's and cannot be linked in.
mex(args{:}, sources{:});
end
