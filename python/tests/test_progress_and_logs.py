"""Where a run's text goes: the miner's progress lines to the logger
korvath_outliers, or to standard output with verbose=True; run logs only
with log=True, into log_dir or the current folder; a run log that cannot be
written is a RuntimeWarning and the fit goes on."""

import logging

import pytest

import korvath_outliers as ko
from conftest import random_categories

TABLE = random_categories(9, records=100, columns=4)
PROGRESS = "Generating the 2-item candidates."


def test_progress_lines_go_to_the_logger_at_info(caplog, capsys):
    with caplog.at_level(logging.INFO, logger="korvath_outliers"):
        ko.FPOF(min_support=0.1, n_outliers=3).fit(TABLE)
    messages = [record.getMessage() for record in caplog.records]
    assert PROGRESS in messages
    assert all(record.name == "korvath_outliers" and record.levelno == logging.INFO
               for record in caplog.records)
    assert all(not message.endswith("\n") for message in messages)
    assert PROGRESS not in capsys.readouterr().out


def test_verbose_prints_the_progress_lines_instead(caplog, capsys):
    with caplog.at_level(logging.INFO, logger="korvath_outliers"):
        ko.Otey(min_support=0.1, n_outliers=3, verbose=True).fit(TABLE)
    assert PROGRESS + "\n" in capsys.readouterr().out
    assert not caplog.records


LOGGED = [
    pytest.param(lambda **o: ko.FPOF(min_support=0.2, n_outliers=3, **o), "fimFPOF ", id="fpof"),
    pytest.param(lambda **o: ko.Otey(min_support=0.2, n_outliers=3, **o), "fimOtey ", id="otey"),
    pytest.param(lambda **o: ko.AVF(n_outliers=3, **o), "avf ", id="avf"),
    pytest.param(lambda **o: ko.GreedyEntropy(n_outliers=3, **o), "greedy ", id="greedy"),
]


@pytest.mark.parametrize("make, word", LOGGED)
def test_the_run_log_goes_to_log_dir_or_the_current_folder(make, word, tmp_path, monkeypatch):
    named = tmp_path / "logs"
    named.mkdir()
    current = tmp_path / "current"
    current.mkdir()
    monkeypatch.chdir(current)
    make().fit(TABLE)
    assert list(current.iterdir()) == []
    make(log=True, log_dir=named).fit(TABLE)
    [written] = list(named.iterdir())
    assert written.name.startswith(word) and written.name.endswith(".txt")
    assert written.stat().st_size > 0
    assert list(current.iterdir()) == []
    make(log=True).fit(TABLE)
    [here] = list(current.iterdir())
    assert here.name.startswith(word) and here.read_bytes() == written.read_bytes()


def test_a_run_log_that_cannot_be_written_is_a_warning():
    with pytest.warns(RuntimeWarning, match=r'Could not create the run log "/proc/avf .*'
                                            r'the run goes on without it'):
        avf = ko.AVF(n_outliers=2, log=True, log_dir="/proc").fit(TABLE)
    assert avf.labels_.sum() == 2
