"""The benchmarks' own measurements (bench/measure.py and bench/soak.py import them as lib.*);
what they share with the tests comes from orvanekf_test."""
