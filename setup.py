"""Builds the extension of korvath_outliers with CMake (only its target, over
the cores, in build-pip/), for pip or setuptools; pyproject.toml has the
rest. The interpreter that runs this is the one the extension is built for.
CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs (default 2)."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKORVATH_BUILD_TESTS=OFF", "-DKORVATH_BUILD_OCTAVE=OFF",
                        "-DKORVATH_BUILD_CLI=OFF", "-DKORVATH_BUILD_PYTHON=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.run(["cmake", "--build", str(build), "--target", "korvath_outliers_core",
                        "-j", jobs], check=True)
        built = sorted((build / "python" / "korvath_outliers").glob("_core*.so"))
        if not built:
            raise RuntimeError("the extension was not built: CMake found no pybind11 or no "
                               "Python development files (Debian: pybind11-dev python3-dev)")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(ext_modules=[Extension("korvath_outliers._core", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": "build-pip"}})
